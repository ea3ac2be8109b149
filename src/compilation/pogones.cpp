#include "compilation/pogones.h"

#include <algorithm>

#include "codes/hacks_imp.h"
#include "compilation/launch.h"
#include "core/codepage.h"
#include "core/dir_picker.h"
#include "core/files.h"
#include "romlist/archive.h"

namespace quarvel::compilation {
namespace fs = std::filesystem;

namespace {

// One whole UTF-8 character from the front of `s`, or nothing for an empty text.
std::string firstCharacter(std::string_view s) {
  if (s.empty()) return {};
  size_t n = 1;
  while (n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) ++n;
  return std::string(s.substr(0, n));
}

std::string stemOf(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? fileName
                                                               : fileName.substr(0, dot));
}

}  // namespace

PogoNamer::PogoNamer(UserDialogs& ui, std::string badChars) : ui_(ui), bad_(std::move(badChars)) {
  if (bad_.empty()) bad_ = kBadNameChars;
}

bool PogoNamer::invalid(char c) const {
  // Control characters cannot stand in a name either; a NUL would even cut it short.
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127 || bad_.find(c) != std::string::npos;
}

std::string PogoNamer::replacement() {
  if (replacement_) return *replacement_;
  const auto answer = ui_.input("Invalid character",
                                "You have an invalid file name character as a ROM name. The "
                                "invalid characters are " +
                                    bad_ +
                                    " All occurences of them will be replaced with what ever "
                                    "character you give.");
  std::string c = firstCharacter(answer.value_or(std::string{}));
  if (c.empty() || (c.size() == 1 && invalid(c[0]))) {
    ui_.message("Strike 2, You're stuck with underscores.");
    c = "_";
  }
  replacement_ = c;
  return c;
}

std::string PogoNamer::cleanTitle(std::string_view utf8Title) {
  std::string out;
  for (const char c : utf8Title) {
    if (invalid(c))
      out += replacement();
    else
      out += c;
  }
  return std::string(trimSpaces(out));
}

std::string PogoNamer::fileName(const RomEntry& e, int slot) {
  // Bytes never stored (NUL) are padding like the spaces.
  std::string title = e.Title.str();
  std::replace(title.begin(), title.end(), '\0', ' ');
  // Leading dots would make a hidden file, and the titles "." and ".." the names
  // "..nes" and "...nes"; a title of nothing else gets the number, as the splitter does.
  const auto visible = [](std::string s) {
    return std::string(trimSpaces(s.substr(std::min(s.find_first_not_of(". "), s.size()))));
  };
  const std::string cleaned = cleanTitle(cp1252ToUtf8(title));
  std::string base = visible(cleaned);
  // A blank title would give the hidden name ".nes"; the ROM's own file name is
  // what the user will recognise.
  if (cleaned.empty()) base = visible(cleanTitle(stemOf(e.FileName)));
  if (base.empty()) base = "ROM " + std::to_string(slot + 1);

  std::string name = base + ".nes";
  for (int n = 2; std::find(used_.begin(), used_.end(), asciiLower(name)) != used_.end(); ++n)
    name = base + " (" + std::to_string(n) + ").nes";
  used_.push_back(asciiLower(name));
  return name;
}

PogoResult buildPogoDirectory(Session& s, UserDialogs& ui, const fs::path& folder) {
  PogoResult result;
  result.folder = folder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    result.error = "The folder " + folder.string() + " does not exist.";
    ui.message(result.error);
    return result;
  }
  PogoNamer namer(ui, s.BadNameChars);
  const int total = s.roms.count();
  try {
    for (int i = 0; i < total && i < s.roms.slotCount() && !s.roms[i].empty(); ++i) {
      // A copy: the dialogs and event pumping below may let the list change under us.
      const RomEntry e = s.roms[i];
      const fs::path path = e.path();
      std::optional<Bytes> data;
      if (FileExists(path) == 0) {
        ui.message("The file " + path.string() + " could not be found.");
      } else if (e.FromZip == kTrue) {
        if (auto rom = romlist::DoZip(path))
          data = std::move(rom->data);
        else
          ui.message("The archive " + path.string() +
                     " holds no NES ROM that could be read; it was left out.");
      } else {
        data = ReadWholeFile(path, kRomLimit);
      }
      if (data) {
        result.codesLeftOut += codes::HacksImp(s, ui, i, *data);
        const fs::path file = folder / namer.fileName(e, i);
        WriteWholeFile(file, *data);
        result.written.push_back(PogoFile{i, file});
      } else {
        result.leftOut.push_back(i);
      }
      ui.progress(i + 1, total, cp1252ToUtf8(e.Title.trimmed()));
      ui.pump();
      if (ui.cancelled()) break;  // the files written stay
    }
  } catch (const FileError& e) {
    result.error = "The PogoNES build stopped: " + std::string(e.what()) + ". " +
                   std::to_string(result.written.size()) + " of " + std::to_string(total) +
                   " files were written.";
    ui.message(result.error);
  }
  return result;
}

std::optional<PogoResult> buildPogoCommand(Session& s, UserDialogs& ui) {
  const auto folder = chooseTaggedDirectory(s, ui, kDirTagPogo);
  if (!folder) return std::nullopt;
  PogoResult result = buildPogoDirectory(s, ui, *folder);
  if (result.error.empty()) afterBuildLaunch(s, folderTarget(*folder));
  return result;
}

}  // namespace quarvel::compilation
