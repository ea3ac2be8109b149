/*
 * Converts the ROM buffer to and from a flat run of little-endian records and wraps that in the
 * load, save and new-list commands. Loading goes from the dialog through openProject and
 * LoadProject to parseProject, which fills a separate buffer before replacing the session's.
 * Saving goes through saveTo and SaveProject to serializeProject. The commands share the session's
 * history, which knows the current project file and whether the list has changed, so it is marked
 * as saved only after a load or write has succeeded or a new list has been started.
 */
#include "romlist/project.h"

#include <stdexcept>

#include "core/files.h"
#include "romlist/recent.h"

namespace quarvel::romlist {
namespace fs = std::filesystem;
namespace {

// Bytes of a record besides its three texts.
constexpr size_t kFixedRecordBytes = 133;
// The length goes in front as 16 bits, so a longer text must be refused: a truncated length would
// make the reader take the rest of the text for the fields that follow.
void putText(Bytes& out, const Bytes& text) {
  if (text.size() > 0xFFFF) throw std::length_error("a text of the project is too long to store");
  putLE16(out, static_cast<uint16_t>(text.size()));
  out += text;
}

// The field order and widths are the file format and must match RecordReader::read exactly.
// Nothing in a record names its fields, so a change on one side alone shifts all that follows.
void putRecord(Bytes& out, const RomEntry& e) {
  putText(out, e.FileDir);
  putText(out, e.FileName);
  out.append(e.Title.data(), e.Title.size());
  putLE32(out, static_cast<uint32_t>(e.Size));
  putLE32(out, static_cast<uint32_t>(e.Flags));
  putLE32(out, static_cast<uint32_t>(e.Follow));
  putLE32(out, static_cast<uint32_t>(e.SaveSlot));
  putLE32(out, static_cast<uint32_t>(e.HackGame));
  putText(out, e.HackNodes);
  out.push_back(static_cast<char>(e.Mapper));
  putLE16(out, static_cast<uint16_t>(e.SRAM));
  putLE16(out, static_cast<uint16_t>(e.FromZip));
  putLE16(out, static_cast<uint16_t>(e.Reserved1));
  putLE16(out, static_cast<uint16_t>(e.Reserved2));
  out.append(e.Reserved3.data(), e.Reserved3.size());
  putLE16(out, static_cast<uint16_t>(e.Reserved4));
  putLE16(out, static_cast<uint16_t>(e.Reserved5));
  out.append(e.Crc.data(), e.Crc.size());
  putLE32(out, static_cast<uint32_t>(e.Reserved6));
}

// Reads records from bytes; every read checks what is left first.
class RecordReader {
 public:
  explicit RecordReader(std::string_view b) : b_(b) {}
  // The file has no record count, so a sound one is recognised by its last record ending exactly
  // at the last byte.
  bool atEnd() const { return pos_ == b_.size(); }

  // One record into e; false (e partly filled) when it does not fit.
  bool read(RomEntry& e) {
    // The && chain fixes the reading order and stops at the first field that does not fit, leaving
    // later fields untouched.
    return text(e.FileDir) && text(e.FileName) && fixed(e.Title) && i32(e.Size) && i32(e.Flags) &&
           i32(e.Follow) && i32(e.SaveSlot) && i32(e.HackGame) && text(e.HackNodes) &&
           u8(e.Mapper) && i16(e.SRAM) && i16(e.FromZip) && i16(e.Reserved1) && i16(e.Reserved2) &&
           fixed(e.Reserved3) && i16(e.Reserved4) && i16(e.Reserved5) && fixed(e.Crc) &&
           i32(e.Reserved6);
  }

 private:
  // Since pos_ moves only after this test has passed, it never exceeds the size and the
  // subtraction cannot wrap.
  bool has(size_t n) const { return b_.size() - pos_ >= n; }
  // Does no check itself: call has(n) with the same n first.
  const char* take(size_t n) {
    const char* p = b_.data() + pos_;
    pos_ += n;
    return p;
  }
  bool text(Bytes& out) {
    if (!has(2)) return false;
    const size_t n = getLE16(take(2));
    if (!has(n)) return false;
    out.assign(take(n), n);
    return true;
  }
  template <size_t N>
  bool fixed(FixedText<N>& out) {
    if (!has(N)) return false;
    out.setRaw(take(N));
    return true;
  }
  bool i32(int32_t& v) {
    if (!has(4)) return false;
    v = static_cast<int32_t>(getLE32(take(4)));
    return true;
  }
  bool i16(int16_t& v) {
    if (!has(2)) return false;
    v = static_cast<int16_t>(getLE16(take(2)));
    return true;
  }
  bool u8(uint8_t& v) {
    if (!has(1)) return false;
    v = static_cast<uint8_t>(*take(1));
    return true;
  }

  std::string_view b_;
  size_t pos_ = 0;
};

std::string leftOutMessage(int n, int buffSize) {
  return "This project holds " + std::to_string(n) + " ROM" + (n == 1 ? "" : "s") +
         " more than the buffer can take (BuffSize " + std::to_string(buffSize) +
         "); they were left out. Raise 'BuffSize' and restart the program to load them.";
}

std::string damagedMessage(int recordsRead) {
  return "The project file is damaged or cut short: reading stopped at record " +
         std::to_string(recordsRead + 1) + ", after " + std::to_string(recordsRead) +
         " whole records.";
}

}  // namespace

// Empty slots are written too, so a record's position in the file is its slot number. The reserve
// is only a starting size; the texts make the result grow.
Bytes serializeProject(const RomBuffer& roms) {
  Bytes out;
  out.reserve(static_cast<size_t>(roms.slotCount()) * kFixedRecordBytes);
  for (int i = 0; i < roms.slotCount(); ++i) putRecord(out, roms[i]);
  return out;
}

// With a BuffSize of 100, records 0 to 99 fill their slots, record 100 is stored only if empty,
// and a ROM at 100 or later is counted as left out. Empty records beyond that are passed over
// without being counted. Slots the file does not reach stay as the new buffer made them.
ProjectLoad parseProject(std::string_view bytes, RomBuffer& roms) {
  ProjectLoad r;
  RomBuffer staged(roms.buffSize());
  RecordReader in(bytes);
  const int lastSlot = roms.buffSize();
  int k = 0;
  for (; !in.atEnd(); ++k) {
    RomEntry e;
    if (!in.read(e)) {
      r.damaged = true;
      break;
    }
    // The last slot stays empty, so every scan of the buffer ends there.
    if (k < lastSlot || (k == lastSlot && e.empty())) {
      staged[k] = std::move(e);
      ++r.recordsRead;
    } else if (!e.empty()) {
      ++r.recordsLeftOut;
    }
  }
  if (r.recordsLeftOut > 0) r.message = leftOutMessage(r.recordsLeftOut, roms.buffSize());
  if (r.damaged) {
    if (!r.message.empty()) r.message += "\n";
    // Takes k rather than recordsRead, because k also counts whole records that were read but
    // found no room; the message gives a position in the file.
    r.message += damagedMessage(k);
  }
  // Happens for a damaged file as well, so the whole records before the damage are kept. An
  // exception earlier on leaves the caller's buffer as it was.
  roms = std::move(staged);
  return r;
}

ProjectLoad LoadProject(Session& s, const fs::path& file) {
  // ReadWholeFile gives a missing file as empty text; a project that is not there
  // must not read as an empty list.
  std::error_code ec;
  // With the error code form a failed lookup does not throw but counts as not existing, so it too
  // ends in a FileError.
  if (!fs::exists(file, ec)) throw FileError(file, "no such file");
  // The limit is far beyond any real buffer; it keeps a wrong file from taking all memory.
  const Bytes bytes = ReadWholeFile(file, kProjectLimit);
  return parseProject(bytes, s.roms);
}

void SaveProject(const Session& s, const fs::path& file) {
  Bytes bytes;
  try {
    // The bytes are complete before the file is touched. A text that is too long is rethrown as
    // FileError, the one type saveTo catches.
    bytes = serializeProject(s.roms);
  } catch (const std::length_error& e) {
    throw FileError(file, e.what());
  }
  WriteWholeFile(file, bytes);
}

bool openProject(Session& s, UserDialogs& ui, const fs::path& file) {
  ProjectLoad r;
  try {
    r = LoadProject(s, file);
  } catch (const FileError& e) {
    ui.message("The project '" + file.string() + "' could not be loaded: " + e.reason());
    return false;
  }
  if (!r.message.empty()) ui.message(r.message);
  // An opened list starts its own history: its changes count from here.
  s.history.clear();
  // Must follow the load, since it records the buffer's present content as the saved state, and
  // file as the target for saveCurrentProject.
  s.history.markSaved(s.roms, file);
  noteRecentProject(s.paths, file);
  return true;
}

namespace {

FileDialogRequest projectDialog(const Session& s, FileDialogRequest::Kind kind) {
  FileDialogRequest req;
  req.kind = kind;
  req.title = kind == FileDialogRequest::Save ? kSaveProjectTitle : kLoadProjectTitle;
  req.filter = kProjectFilter;
  // Both dialogs start from the same remembered folder, which the two commands write back once a
  // file is chosen.
  req.initialDir = s.readSetting("initdirs", "prj");
  return req;
}

}  // namespace

namespace {

bool saveTo(Session& s, UserDialogs& ui, const fs::path& file) {
  try {
    SaveProject(s, file);
  } catch (const FileError& e) {
    ui.message("The project could not be saved as '" + file.string() + "': " + e.reason());
    return false;
  }
  // Reached only when the write succeeded; after a failure the list still counts as changed and
  // keepOrDiscardChanges will ask again.
  s.history.markSaved(s.roms, file);
  noteRecentProject(s.paths, file);
  return true;
}

}  // namespace

bool saveProjectCommand(Session& s, UserDialogs& ui) {
  const auto chosen = ui.chooseFile(projectDialog(s, FileDialogRequest::Save));
  if (!chosen || chosen->empty()) return false;
  // The old file is kept until the new one is complete: the write goes through a
  // temporary file, so nothing is deleted first.
  if (targetExists(*chosen) && !ui.ask(overwriteQuestionFor(kOverwriteQuestion, *chosen)))
    return false;
  // Stored before the write, so the folder is remembered even if saving then fails, but not when
  // overwriting was declined.
  s.writeSetting("initdirs", "prj", folderWithSeparator(*chosen));
  return saveTo(s, ui, *chosen);
}

bool saveCurrentProject(Session& s, UserDialogs& ui) {
  const fs::path& current = s.history.projectFile();
  if (current.empty()) return saveProjectCommand(s, ui);
  return saveTo(s, ui, current);
}

std::string projectDisplayName(const Session& s) {
  const fs::path& current = s.history.projectFile();
  return current.empty() ? kUntitledProject : current.filename().string();
}

// Callers must stop on false. Yes passes on the result of the save, which may itself open a dialog
// when the list has no file yet.
bool keepOrDiscardChanges(Session& s, UserDialogs& ui) {
  if (!s.history.changedSinceSaved(s.roms)) return true;
  switch (ui.askYesNoCancel("Save changes to " + projectDisplayName(s) + "?")) {
    case UserDialogs::Choice::Yes:
      // A save that was cancelled or failed keeps the list, and the work goes on.
      return saveCurrentProject(s, ui);
    case UserDialogs::Choice::No:
      return true;
    case UserDialogs::Choice::Cancel:
      break;
  }
  return false;
}

void newProject(Session& s) {
  s.roms.reset();
  s.history.clear();
  // Comes after the reset so that the empty buffer is the state later changes are compared with;
  // the empty path makes the next save ask for a name.
  s.history.markSaved(s.roms, {});
}

// Does not ask about unsaved changes itself; keepOrDiscardChanges has to be called before it. A
// chosen file that does not exist ends the command before the remembered folder or the list is
// altered.
bool loadProjectCommand(Session& s, UserDialogs& ui) {
  const auto chosen = ui.chooseFile(projectDialog(s, FileDialogRequest::Open));
  if (!chosen || chosen->empty()) return false;
  if (FileExists(*chosen) == 0) return false;
  s.writeSetting("initdirs", "prj", folderWithSeparator(*chosen));
  return openProject(s, ui, *chosen);
}

}  // namespace quarvel::romlist
