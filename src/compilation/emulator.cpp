#include "compilation/emulator.h"

#include <array>
#include <utility>

#include "compilation/reader.h"
#include "core/files.h"

namespace quarvel::compilation {
namespace fs = std::filesystem;

namespace {

// Releases of the emulator by the exact length of their image, tested in this order.
constexpr std::array<std::pair<long long, const char*>, 13> kVersions{{
    {13492, "2"},
    {17828, "3"},
    {37648, "4"},
    {40572, "5"},
    {40560, "5a"},
    {45644, "6"},
    {45088, "7a"},
    {54832, "7"},
    {41064, "8"},
    {43304, "8U1"},
    {43568, "8U2"},
    {44220, "8U3"},
    {45560, "8U5"},
}};

// Newer releases share lengths with nothing in the table, but their menu text
// "PocketNES <version> on <machine>" stands uncompressed in the image, and
// builds of the 2013 and 2025 sources name their save-state format too.
constexpr std::string_view kMenuBefore = " v";
constexpr std::string_view kMenuAfter = " on ";
constexpr std::string_view kStateBefore = "PocketNES ";
constexpr std::string_view kStateAfter = " savestate";
constexpr size_t kMaxVersionChars = 16;

// The mappers of the 2013 full build, which releases 9.98 and 9.99 were made from.
constexpr std::string_view kMappers2013 =
    "0-5, 7, 9-11, 15-19, 21-26, 32-34, 40, 42, 64-80, 85-88, 92-94, 97, 99, 105, 118, 119, "
    "140, 151, 152, 158, 163, 178, 180, 184, 187, 206, 228, 232, 245, 249, 252, 254";

bool versionChar(char c, bool dashes) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
         (dashes && c == '-');
}

// The first text of version characters standing between `before` and `after`.
std::string between(std::string_view image, std::string_view before, std::string_view after,
                    bool dashes) {
  for (size_t at = image.find(before); at != std::string_view::npos;
       at = image.find(before, at + 1)) {
    const size_t from = at + before.size();
    size_t end = from;
    while (end < image.size() && end - from <= kMaxVersionChars && versionChar(image[end], dashes))
      ++end;
    if (end > from && end - from <= kMaxVersionChars && image.substr(end, after.size()) == after)
      return std::string(image.substr(from, end - from));
  }
  return {};
}

const FileDialogRequest kChooserRequest{
    FileDialogRequest::Open, "Select PocketNES ROM", "GBA ROMs|*.gba|All Files|*.*", {}};

}  // namespace

std::string versionText(std::string_view image) {
  // The menu's own text first: it is what the user sees on the GBA.
  std::string v = between(image, kMenuBefore, kMenuAfter, /*dashes=*/false);
  if (v.empty()) v = between(image, kStateBefore, kStateAfter, /*dashes=*/true);
  return v;
}

std::string savestateText(std::string_view image) {
  return between(image, kStateBefore, kStateAfter, /*dashes=*/true);
}

std::string versionOfEmulator(std::string_view image) {
  for (const auto& [len, version] : kVersions)
    if (static_cast<size_t>(len) == image.size()) return version;
  const std::string v = versionText(image);
  return v.empty() ? "0" : v;
}

std::string EmulatorVersion(const fs::path& path) {
  if (FileExists(path) == 0) return "0";
  const long long length = fileLength(path);
  for (const auto& [len, version] : kVersions)
    if (len == length) return version;
  // A larger file is no emulator image (no cartridge holds more), so it is not read.
  if (length <= 0 || static_cast<unsigned long long>(length) > kEmulatorLimit.bytes) return "0";
  try {
    return versionOfEmulator(ReadWholeFile(path));
  } catch (const FileError&) {
    return "0";  // an unreadable image is an unknown one
  }
}

std::optional<unsigned long long> releaseLength(std::string_view version) {
  for (const auto& [len, v] : kVersions)
    if (version == v) return static_cast<unsigned long long>(len);
  if (version == "9.99") return kRelease999Length;
  return std::nullopt;
}

std::vector<unsigned long long> tableLengths() {
  std::vector<unsigned long long> out;
  for (const auto& [len, v] : kVersions) out.push_back(static_cast<unsigned long long>(len));
  return out;
}

std::optional<LongerThanRelease> longerThanRelease(std::string_view emulatorFile) {
  // A searching build that calls itself 9.99 is no image of that release.
  const Reader reader = readerOf(emulatorFile);
  const auto release = reader.releaseLength;
  if (!release || *release >= emulatorFile.size()) return std::nullopt;
  LongerThanRelease l;
  l.version = reader.version;
  l.release = *release;
  l.file = emulatorFile.size();
  const std::string_view extra = emulatorFile.substr(static_cast<size_t>(*release));
  l.padding = extra.find_first_not_of('\0') == std::string_view::npos ||
              extra.find_first_not_of('\xFF') == std::string_view::npos;
  return l;
}

std::string longerThanReleaseText(const fs::path& file, const LongerThanRelease& l) {
  return "The emulator image " + file.string() + " is " + std::to_string(l.file) + " bytes long, " +
         std::to_string(l.file - l.release) + " bytes more than PocketNES " + l.version + " (" +
         std::to_string(l.release) + " bytes)";
}

std::string builtInMapperList(std::string_view version) {
  if (version == "9.98" || version == "9.99") return std::string(kMappers2013);
  return {};
}

std::optional<fs::path> chooseEmulator(Session& s, UserDialogs& ui) {
  FileDialogRequest request = kChooserRequest;
  request.initialDir = s.readSetting("initdirs", "pnesrom");
  const auto chosen = ui.chooseFile(request);
  if (!chosen || chosen->empty() || FileExists(*chosen) == 0) return std::nullopt;
  s.writeSetting("files", "pnes", chosen->native());
  s.writeSetting("initdirs", "pnesrom", folderWithSeparator(*chosen));
  return chosen;
}

void loadMapperList(Session& s, const std::string& version) {
  s.options.MapperList = s.readSetting("mappers", version);
  if (s.options.MapperList.empty()) s.options.MapperList = builtInMapperList(version);
}

std::string applyEmulatorVersion(Session& s, const fs::path& path) {
  std::string version = EmulatorVersion(path);
  loadMapperList(s, version);
  return version;
}

EmulatorState restoreEmulator(Session& s, UserDialogs& ui, const std::string& storedPath) {
  EmulatorState state;
  if (!storedPath.empty()) {
    state.path = storedPath;
  } else if (auto chosen = chooseEmulator(s, ui)) {
    state.path = *chosen;
  } else {
    return state;
  }
  state.version = applyEmulatorVersion(s, state.path);
  return state;
}

}  // namespace quarvel::compilation
