/*
 * Turns an argument template and a build's output path into an external program's arguments and
 * hands them to the session's program starter. Both after-build overloads end in startIf, which
 * checks the option, the program and the starter before the template is split and its markers
 * filled in. The quick-run functions use neither templates nor the on/off options, just the
 * program's path. Settings and starter are read from the Session on every call, so nothing is kept
 * here between launches.
 */
#include "compilation/launch.h"

#include "core/files.h"

namespace quarvel::compilation {
namespace fs = std::filesystem;

LaunchTarget imageTarget(const fs::path& image) { return {image, image.parent_path()}; }

LaunchTarget folderTarget(const fs::path& folder) { return {folder, folder}; }

std::vector<std::string> splitArguments(std::string_view tmpl) {
  std::vector<std::string> args;
  std::string current;
  bool started = false;  // an argument is open, even an empty quoted one
  char quote = 0;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char c = tmpl[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        current += c;
      continue;
    }
    // Tested after the single-quote branch and before the double-quote one: \" inside double
    // quotes adds a quote instead of closing them, while single quotes keep backslashes as they
    // are. Before other characters the backslash stays, so C:\rom comes through unchanged.
    if (c == '\\' && i + 1 < tmpl.size() &&
        (tmpl[i + 1] == '"' || tmpl[i + 1] == '\'' || tmpl[i + 1] == '\\')) {
      current += tmpl[++i];
      started = true;
      continue;
    }
    if (quote == '"') {
      if (c == '"')
        quote = 0;
      else
        current += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      started = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (started) args.push_back(std::move(current));
      // The moved-from string has unspecified contents, so it is cleared before the next argument
      // grows in it.
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  // An unclosed quote runs to the end of the template.
  if (started) args.push_back(std::move(current));
  return args;
}

std::string substituteMarkers(std::string_view argument, const LaunchTarget& target) {
  std::string out;
  for (size_t i = 0; i < argument.size(); ++i) {
    // A $ at the end or before another character is copied as it stands: with file /r/a.gba, "$$f"
    // gives "$/r/a.gba".
    if (argument[i] == '$' && i + 1 < argument.size()) {
      if (argument[i + 1] == 'd') {
        out += target.folder.native();
        ++i;
        continue;
      }
      if (argument[i + 1] == 'f') {
        out += target.file.native();
        ++i;
        continue;
      }
    }
    out += argument[i];
  }
  return out;
}

std::vector<std::string> launchArguments(std::string_view tmpl, const LaunchTarget& target) {
  std::vector<std::string> args = splitArguments(tmpl);
  for (auto& a : args) a = substituteMarkers(a, target);
  return args;
}

namespace {

void startIf(const Session& s, int option, const std::string& program, const std::string& tmpl,
             const LaunchTarget& target) {
  // Tested before the template is expanded; a null starter makes this a silent no-op.
  if (option <= 0 || FileExists(program) != 1 || !s.programStarter) return;
  s.programStarter->start(program, launchArguments(tmpl, target));
}

}  // namespace

void afterBuildLaunch(const Session& s, const LaunchTarget& target) {
  const OptionCache& o = s.options;
  startIf(s, o.cEmu, o.tEmu, o.tArgu1, target);
  startIf(s, o.cFlash, o.tFlash, o.tArgu2, target);
}

void afterBuildLaunch(const Session& s, const fs::path& image) {
  afterBuildLaunch(s, imageTarget(image));
}

bool quickRunAvailable(const Session& s, QuickRunProgram which) {
  return FileExists(which == QuickRunProgram::Emulator ? s.options.tEmu : s.options.tFlash) == 1;
}

void quickRun(const Session& s, UserDialogs& ui, QuickRunProgram which) {
  const bool emulator = which == QuickRunProgram::Emulator;
  if (!quickRunAvailable(s, which)) {
    ui.message(emulator ? "Emulation program was not found. You can configure which one is used "
                          "in the Options window."
                        : "Flashing program was not found. You can configure which one is used "
                          "in the Options window.");
    return;
  }
  if (s.programStarter) s.programStarter->start(emulator ? s.options.tEmu : s.options.tFlash, {});
}

}  // namespace quarvel::compilation
