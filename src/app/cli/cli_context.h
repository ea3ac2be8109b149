// What every quarvel-cli subcommand shares: the session, the dialogs that
// answer from flags, and the options given with --option KEY=VALUE.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {
class AddBatch;
}

namespace quarvel::cli {

// Messages go to standard error; questions take the answer of --yes (or No);
// there are no file dialogs, every path comes from the command line.
class CliDialogs : public UserDialogs {
 public:
  bool yes = false;
  int messages = 0;
  void message(const std::string& text) override;
  bool ask(const std::string& text) override;
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override;
  // Without a terminal a value prompt is answered as cancelled, with a message.
  std::optional<int> enterValue(const ValuePrompt& prompt) override;
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest& request) override;
  void progress(int done, int total, const std::string& what) override;
};

struct Context {
  std::unique_ptr<Session> session;
  CliDialogs dialogs;
  std::vector<std::string> optionOverrides;  // KEY=VALUE

  // Loads the session from the settings and data files, then applies --option
  // overrides. Throws CLI::ValidationError for a malformed or unknown option.
  Session& load();
};

// A failure that ends the command with a one-line reason and a non-zero status.
struct Failure : std::runtime_error {
  explicit Failure(const std::string& why, int status = 1)
      : std::runtime_error(why), status(status) {}
  int status;
};

// A field of a tab-separated line: tabs and line breaks would split the line, so they
// become spaces; other control characters are escaped as lineField escapes them.
std::string tsvField(std::string s);

// A title or name in a listing for people: a tab, line feed or carriage return in it is
// shown as \t, \n or \r, so that one entry stays on one line and its columns stay apart;
// any other control character as \xNN (C0 and DEL) or \uNNNN (C1), so that a title
// holding ESC sequences cannot drive the terminal.
std::string lineField(std::string_view s);

// Adds the files named on the command line in their order, a relative name taken from
// the working folder, which is asked for once and not once a file.
void addFiles(romlist::AddBatch& batch, const std::vector<std::string>& files);

// Adds --option KEY=VALUE and --yes to a subcommand.
void addSessionFlags(CLI::App* cmd, Context& ctx);

// Each file of subcommands registers itself here.
void registerDbCommands(CLI::App& app, Context& ctx);
void registerCodesCommands(CLI::App& app, Context& ctx);
void registerBuildCommand(CLI::App& app, Context& ctx);
void registerRomlistCommands(CLI::App& app, Context& ctx);
void registerRenameCommands(CLI::App& app, Context& ctx);
void registerPogoCommands(CLI::App& app, Context& ctx);
void registerSavesCommands(CLI::App& app, Context& ctx);
void registerSplitCommands(CLI::App& app, Context& ctx);
void registerOptionsCommands(CLI::App& app, Context& ctx);
void registerSplashCommands(CLI::App& app, Context& ctx);
void registerPreviewCommand(CLI::App& app, Context& ctx);
void registerCheckCommands(CLI::App& app, Context& ctx);

}  // namespace quarvel::cli
