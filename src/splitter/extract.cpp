/*
 * Turns listed ROMs into files through two loops that share their steps: skip a ROM without bytes,
 * build a name from its title, ask before replacing an existing file, write the bytes romFileBytes
 * gives. One loop lets the user pick each path in a dialog; the other names files itself and keeps
 * them distinct within the run. A refusal or a failed write ends either loop at once, and the
 * outcome lists the files written until then.
 */
#include "splitter/extract.h"

#include <set>
#include <system_error>

#include "core/codepage.h"
#include "core/files.h"
#include "core/session.h"

namespace quarvel::splitter {
namespace fs = std::filesystem;
namespace {

// The message for a ROM that holds nothing to write, or empty text.
std::string nothingToWrite(const SplitRom& rom) {
  // A ROM cut short by the image's end still has bytes, so it passes here and is written.
  if (!rom.data.empty()) return {};
  std::string why = damageNote(rom);
  if (why.empty()) why = "it holds no bytes";
  return "\"" + cp1252ToUtf8(rom.title) + "\" was not extracted: " + why + ".";
}

std::string numbered(const std::string& name, int n) {
  // The name must contain a dot, which proposedFileName ensures by appending ".nes". Splitting at
  // the last one turns "A.B.nes" into "A.B (2).nes".
  const size_t dot = name.rfind('.');
  return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

}  // namespace

std::string overwriteQuestion(const fs::path& p) {
  return "Do you wish to overwrite the file \"" + p.string() + "\"?";
}

std::string proposedFileName(std::string_view title, size_t number) {
  std::string name = cp1252ToUtf8(trimSpaces(title));
  // The cast matters: where char is signed, UTF-8 bytes above 127 would be negative and all become
  // "_".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || kBadNameChars.find(c) != std::string::npos) c = '_';
  // Leading dots and spaces go together, so ". .Game" gives "Game.nes", while "..." leaves nothing
  // and takes the numbered name.
  const size_t keep = name.find_first_not_of(". ");
  name = keep == std::string::npos ? std::string() : name.substr(keep);
  if (name.empty()) name = "ROM " + std::to_string(number);
  return name + ".nes";
}

ExtractOutcome ExtractSelected(UserDialogs& ui, const ChosenRoms& roms, fs::path& folder,
                               const BigList* database) {
  ExtractOutcome out;
  for (const auto& [number, rom] : roms) {
    if (const std::string why = nothingToWrite(*rom); !why.empty()) {
      ui.message(why);
      continue;
    }
    FileDialogRequest req;
    req.kind = FileDialogRequest::Save;
    req.filter = kRomFilter;
    req.initialDir = folder;
    req.initialFile = proposedFileName(rom->title, number);
    const auto chosen = ui.chooseFile(req);
    if (!chosen) {
      out.stopped = true;
      return out;
    }
    if (targetExists(*chosen) &&
        !ui.ask(overwriteQuestionFor(overwriteQuestion(*chosen), *chosen))) {
      out.stopped = true;
      return out;
    }
    try {
      WriteWholeFile(*chosen, romFileBytes(*rom, database));
    } catch (const FileError& e) {
      ui.message(e.what());
      out.stopped = true;
      return out;
    }
    out.written.push_back(*chosen);
    // Moved only after a successful write, so a cancel or an error leaves the caller's folder at
    // the last file saved.
    folder = chosen->parent_path();
  }
  return out;
}

ExtractOutcome ExtractToFolder(UserDialogs& ui, const ChosenRoms& chosen, const fs::path& dir,
                               const BigList* database) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Thrown before any ROM is handled; later write errors are reported in the outcome instead.
  if (ec) throw FileError(dir, "cannot make the folder: " + ec.message());
  ExtractOutcome out;
  // Names compared without case, as the FAT cards ROMs travel on compare them.
  std::set<std::string> used;
  for (const auto& [number, rom] : chosen) {
    if (const std::string why = nothingToWrite(*rom); !why.empty()) {
      ui.message(why);
      continue;
    }
    const std::string base = proposedFileName(rom->title, number);
    std::string name = base;
    // Each try starts from the base name, so suffixes don't pile up: "Game", "GAME" and "game"
    // give "Game.nes", "GAME (2).nes" and "game (3).nes".
    for (int n = 2; used.count(asciiLower(name)); ++n) name = numbered(base, n);
    used.insert(asciiLower(name));
    const fs::path target = dir / name;
    if (targetExists(target) && !ui.ask(overwriteQuestionFor(overwriteQuestion(target), target))) {
      out.stopped = true;
      return out;
    }
    try {
      WriteWholeFile(target, romFileBytes(*rom, database));
    } catch (const FileError& e) {
      // A full disk mid-way: the user must learn which files did come out.
      out.stopped = true;
      // The total includes skipped ROMs: with three chosen, the first empty and the last failing,
      // it says "1 of 3".
      out.failure = "The extraction stopped: " + std::string(e.what()) + ". " +
                    std::to_string(out.written.size()) + " of " + std::to_string(chosen.size()) +
                    " files were written.";
      ui.message(out.failure);
      return out;
    }
    out.written.push_back(target);
  }
  return out;
}

}  // namespace quarvel::splitter
