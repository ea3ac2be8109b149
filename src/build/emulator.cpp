/*
 * Recognises an emulator image by its byte length alone and keeps the session's mapper list in
 * step with the result. At startup restoreEmulator takes the stored path or runs the chooser, then
 * applyEmulatorVersion measures the file and loads the list. The chooser itself only saves the
 * path and folder, so its caller must apply the version afterwards.
 */
#include "build/emulator.h"

#include <array>
#include <utility>

#include "core/files.h"

namespace quarvel::build {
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

const FileDialogRequest kChooserRequest{
    FileDialogRequest::Open, "Select PocketNES ROM", "GBA ROMs|*.gba|All Files|*.*", {}};

}  // namespace

std::string EmulatorVersion(const fs::path& path) {
  if (FileExists(path) == 0) return "0";
  const long long length = fileLength(path);
  // Only an exact length matches: 40560 gives "5a", while 40561 falls through to "0".
  for (const auto& [len, version] : kVersions)
    if (len == length) return version;
  return "0";
}

std::optional<fs::path> chooseEmulator(Session& s, UserDialogs& ui) {
  FileDialogRequest request = kChooserRequest;
  request.initialDir = s.readSetting("initdirs", "pnesrom");
  const auto chosen = ui.chooseFile(request);
  // Settings are written only past this check, so cancelling keeps the earlier ones.
  if (!chosen || chosen->empty() || FileExists(*chosen) == 0) return std::nullopt;
  s.writeSetting("files", "pnes", chosen->native());
  s.writeSetting("initdirs", "pnesrom", folderWithSeparator(*chosen));
  return chosen;
}

void loadMapperList(Session& s, const std::string& version) {
  // "0" is looked up like any other version, replacing the previous list.
  s.options.MapperList = s.readSetting("mappers", version);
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
    // MapperList stays untouched here, whereas a stored path whose file is gone loads the list for
    // "0".
    return state;
  }
  state.version = applyEmulatorVersion(s, state.path);
  return state;
}

}  // namespace quarvel::build
