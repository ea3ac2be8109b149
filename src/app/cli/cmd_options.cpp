// quarvel-cli options and associate: the options of the settings file listed
// and set one at a time, by the rules the Options dialog writes them with, and
// the desktop association of project files.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>

#include "cli_context.h"
#include "core/codepage.h"
#include "core/file_association.h"
#include "core/files.h"
#include "core/ini.h"
#include "core/options_form.h"

extern char** environ;

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Kept by hand in the file; listed, not set, since they take effect only at the next start.
const char* const kHandEditedKeys[] = {"BuffSize", "BankSize"};

// A value in double quotes: backslash and quote escaped, other control bytes as \xNN.
std::string inQuotes(std::string_view v) {
  std::string out = "\"";
  for (char ch : v) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The stored value as the user means it: the marks with their spaces, in UTF-8.
std::string shownValue(std::string_view key, std::string_view stored) {
  if (optionKind(key) == OptionKind::TitleText) return cp1252ToUtf8(decodeSpaces(stored));
  return std::string(stored);
}

void runList() {
  const fs::path ini = Paths::fromEnvironment().quarvelIni();
  IniDocument doc(ReadWholeFile(ini, kSettingsLimit));
  std::vector<std::string> keys(std::begin(kHandEditedKeys), std::end(kHandEditedKeys));
  keys.insert(keys.end(), OptionCache::keys().begin(), OptionCache::keys().end());
  auto known = [&](std::string_view k) {
    for (const auto& key : keys)
      if (iequals(key, k)) return true;
    return false;
  };
  auto print = [](std::string_view key, std::string v) {
    if (v.size() > kIniValueMax) v.resize(kIniValueMax);
    std::cout << key << '=' << inQuotes(shownValue(key, v)) << '\n';
  };
  for (const auto& key : keys) print(key, doc.get("options", key));
  // Keys added by hand that the program does not know, so the listing hides nothing.
  doc.forEachValue([&](std::string_view section, std::string_view key, std::string_view v) {
    if (iequals(section, "options") && !known(key)) print(key, std::string(v));
  });
  std::cout.flush();
}

struct SetArgs {
  std::string key, value;
  bool force = false;  // replace a read-only Quarvel.ini
};

void runSet(const SetArgs& a) {
  std::string key;
  for (const auto& k : OptionCache::keys())
    if (iequals(k, a.key)) key = k;
  if (key.empty()) {
    std::string all;
    for (const auto& k : OptionCache::keys()) all += (all.empty() ? "" : " ") + k;
    throw Failure("unknown option " + a.key + "; the options are: " + all);
  }
  if (a.value.find_first_of("\r\n") != std::string::npos)
    throw Failure("a value of " + key + " is one line");
  std::string stored = a.value;
  switch (optionKind(key)) {
    case OptionKind::Check:
      if (a.value != "0" && a.value != "1") throw Failure(key + " is 0 or 1, not " + a.value);
      break;
    case OptionKind::MarkPlace:
      if (a.value != "0" && a.value != "1" && a.value != "2")
        throw Failure(key +
                      " is 0 (before the title), 1 (after it) or 2 (as the last "
                      "characters), not " +
                      a.value);
      break;
    case OptionKind::TitleText: {
      // Titles are single-byte text, where code 255 stands for a space.
      stored = utf8ToCp1252(a.value);
      if (cp1252ToUtf8(stored) != a.value || stored.find(kSpaceMark) != std::string::npos)
        throw Failure(key + " can hold only characters of titles (Windows-1252, without \xC3\xBF)");
      stored = encodeSpaces(stored);
      break;
    }
    case OptionKind::Text:
      break;
  }
  const fs::path ini = Paths::fromEnvironment().quarvelIni();
  // A read-only file says "leave me as I am": renaming a new one over it would not ask.
  if (!a.force && isReadOnlyFile(ini))
    throw Failure(ini.string() + " is read-only; add --force to change it all the same");
  WriteINIChecked(ini, "options", key, stored);
}

// Starts the desktop's tools with posix_spawn: an argument list, no shell. Their
// output goes to standard error, so standard output keeps only this command's own.
class SpawnRunner : public ProgramRunner {
 public:
  int run(const fs::path& program, const std::vector<std::string>& args) override {
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
      if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

struct AssociateArgs {
  bool remove = false;
  std::string program;
};

fs::path guiProgram() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path() / "quarvel";
}

void runAssociate(const AssociateArgs& a) {
  const fs::path data = desktopDataHome();
  SpawnRunner runner;
  AssociationResult r;
  if (a.remove) {
    r = RemoveAssociation(".QVR", data, desktopConfigHome(), runner);
  } else {
    const fs::path program = a.program.empty() ? guiProgram() : fs::absolute(a.program);
    if (FileExists(program) != 1)
      throw Failure("no program at " + program.string() + "; name it with --program");
    r = AssociateExtension(".QVR", program, true, data, runner);
  }
  for (const auto& f : r.files) std::cout << lineField(f.native()) << '\n';
  std::cout.flush();
  if (!r.ok) {
    std::string why;
    for (const auto& p : r.problems) why += (why.empty() ? "" : "; ") + p;
    throw Failure(why);
  }
  std::cerr << associationReport(r, a.remove ? kAssociationsRemoved : kAssociationsSet) << '\n';
}

}  // namespace

void registerOptionsCommands(CLI::App& app, Context& /*ctx*/) {
  auto* options = app.add_subcommand("options", "The options of section [options] of Quarvel.ini");
  options->require_subcommand(1);
  options
      ->add_subcommand("list",
                       "One KEY=\"VALUE\" line per option, missing ones empty; in the quotes \\ "
                       "and \" are escaped and control bytes written \\xNN, and tMark and "
                       "tNumSep show the spaces their code 255 stands for")
      ->callback([] { runList(); });

  auto set = std::make_shared<SetArgs>();
  auto* setCmd = options->add_subcommand(
      "set",
      "Store one option as the Options dialog does: check boxes 0 or 1, oMark 0, 1 or 2, "
      "spaces of tMark and tNumSep as code 255");
  setCmd->add_option("key", set->key, "The option (letter case does not matter)")->required();
  setCmd->add_option("value", set->value, "Its value; \"\" for empty")->required();
  setCmd->add_flag("--force", set->force, "Change the option even when Quarvel.ini is read-only");
  setCmd->callback([set] { runSet(*set); });

  auto assoc = std::make_shared<AssociateArgs>();
  auto* assocCmd = app.add_subcommand(
      "associate",
      "Make the desktop open .qvr project files in Quarvel (a shared-mime-info type and a "
      "desktop entry under $XDG_DATA_HOME); prints the files written or removed");
  assocCmd->add_flag("--remove", assoc->remove, "Take the association away again");
  assocCmd->add_option("--program", assoc->program,
                       "The program that opens the files (default: quarvel beside quarvel-cli)");
  assocCmd->callback([assoc] { runAssociate(*assoc); });
}

}  // namespace quarvel::cli
