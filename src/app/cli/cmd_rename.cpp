// quarvel-cli project rename: one renaming command, or the renaming script,
// applied to the titles of a project, by the same code as the desktop's menu.
#include <iostream>
#include <memory>

#include "cli_context.h"
#include "core/change_lock.h"
#include "core/codepage.h"
#include "core/files.h"
#include "renaming/commands.h"
#include "renaming/script.h"
#include "romlist/project.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// args holds whatever follows the command name. How many are right depends on the command, so
// runRename counts them and not the parser.
struct RenameArgs {
  std::string project;
  std::string command;
  std::vector<std::string> args;
  std::string output;
};

// Built from the command table, so the help text and the error for an unknown command follow it
// when a command is added. The script is not in that table and is put at the end by hand.
std::string commandList() {
  std::string names;
  for (const auto& c : renaming::commands())
    names += std::string(names.empty() ? "" : ", ") + c.cliName;
  return names + ", script";
}

// Both bounds are inclusive: 0 and 1 allow no argument or one. The error is CLI11's own type for
// bad arguments, unlike the Failure used when the work itself cannot be done.
void expectArgs(const RenameArgs& a, size_t least, size_t most, const char* usage) {
  if (a.args.size() < least || a.args.size() > most)
    throw CLI::ValidationError("project rename", a.command + " takes " + usage);
}

void runRename(Context& ctx, const RenameArgs& a) {
  Session& s = ctx.load();
  const fs::path in = fs::absolute(a.project);
  // Without -o the project is written back to itself, and the question about overwriting below is
  // skipped.
  const fs::path out = a.output.empty() ? in : fs::absolute(a.output);

  const bool script = a.command == "script";
  // The lookup result may be empty for "script". Every later use of *command is therefore behind a
  // test that script is false, and the check below has ended the run for any other unknown name.
  const auto command = renaming::commandByCliName(a.command);
  if (!script && !command)
    throw CLI::ValidationError("project rename",
                               "unknown command " + a.command + " (one of " + commandList() + ")");
  if (script)
    expectArgs(a, 0, 1, "at most one argument, the script file");
  else if (*command == renaming::Command::UserReplace)
    expectArgs(a, 2, 2, "two arguments: the text to find and the text to put instead");
  else
    expectArgs(a, 0, 0, "no arguments");
  const fs::path scriptPath =
      !script || a.args.empty() ? renaming::scriptFile(s) : fs::absolute(a.args[0]);
  // Checked before the project is locked and loaded, so a missing script costs nothing.
  if (script && FileExists(scriptPath) != 1)
    throw Failure(renaming::kNoScriptMessage + " (" + scriptPath.string() + ")");
  if (out != in && targetExists(out) &&
      !ctx.dialogs.ask(overwriteQuestionFor(romlist::kOverwriteQuestion, out)))
    throw Failure(a.output + " exists" + readOnlyWords(out) + "; add --yes to replace it");

  // Renamed in place, the project is read and written under one lock, so that another
  // program's change made meanwhile is neither lost nor overwritten.
  const ChangeLock lock(in);
  // Loading fills the session's list, and the renaming below works on that list. A message is
  // shown even when the load is good enough to go on.
  const romlist::ProjectLoad load = romlist::LoadProject(s, in);
  if (!load.message.empty()) ctx.dialogs.message(load.message);
  // Saving a list that was not read whole would lose the ROMs left out.
  if (load.damaged || load.recordsLeftOut > 0)
    throw Failure(a.project + " was not read whole; nothing written");

  // The three branches exclude each other: the script, the one command that takes texts, and the
  // commands that need only the session. A throw in any of them skips the save below.
  if (script) {
    renaming::RunScript(scriptPath, s, ctx.dialogs);
  } else if (*command == renaming::Command::UserReplace) {
    // Command line text is UTF-8 while titles are kept in code page 1252. Both texts are converted
    // first, or an accented letter would be searched for as two bytes and not be found.
    renaming::ReplaceInTitles(s, utf8ToCp1252(a.args[0]), utf8ToCp1252(a.args[1]));
  } else if (!renaming::runCommand(*command, s, ctx.dialogs)) {
    throw Failure(a.command + " refused; nothing written");
  }
  romlist::SaveProject(s, out);
  const int n = s.roms.count();
  std::cerr << "wrote " << (a.output.empty() ? a.project : a.output) << ": " << n
            << (n == 1 ? " title" : " titles") << '\n';
}

}  // namespace

// get_subcommand throws when there is no "project" command yet, so registerRomlistCommands, which
// adds it, has to run before this.
void registerRenameCommands(CLI::App& app, Context& ctx) {
  CLI::App* project = app.get_subcommand("project");
  auto a = std::make_shared<RenameArgs>();
  auto* cmd = project->add_subcommand(
      "rename", "Rename every title of a project with one renaming command or the renaming script");
  cmd->add_option("project", a->project, "The project file")->required();
  cmd->add_option("command", a->command, "One of: " + commandList())->required();
  // Not required and without a fixed number, as most commands take none; expectArgs does the
  // counting.
  cmd->add_option("args", a->args,
                  "replace: FIND REPLACEMENT; script: the script file (default: DFScript.txt "
                  "beside the program)");
  cmd->add_option("-o,--output", a->output, "Write the renamed project here instead");
  addSessionFlags(cmd, ctx);
  cmd->callback([&ctx, a] { runRename(ctx, *a); });
}

}  // namespace quarvel::cli
