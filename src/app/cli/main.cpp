// quarvel-cli: the main job and the file tools of Quarvel for scripts.
#include <iostream>
#include <string>

#include "cli_context.h"
#include "core/temp_files.h"

int main(int argc, char** argv) {
  using namespace quarvel::cli;
  // Ctrl+C or a kill during a build must not leave a half image beside the old one.
  quarvel::removeTemporaryFilesOnSignals();
  CLI::App app{
      "Quarvel command line: builds PocketNES compilation images and works on their files"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Show the help of every subcommand");
  app.set_version_flag("--version", std::string("quarvel-cli ") + QUARVEL_VERSION);
  Context ctx;
  registerDbCommands(app, ctx);
  registerCodesCommands(app, ctx);
  registerBuildCommand(app, ctx);
  registerRomlistCommands(app, ctx);
  registerRenameCommands(app, ctx);  // under "project", so after it
  registerPogoCommands(app, ctx);
  registerSavesCommands(app, ctx);
  registerSplitCommands(app, ctx);
  registerOptionsCommands(app, ctx);
  registerSplashCommands(app, ctx);
  registerPreviewCommand(app, ctx);
  registerCheckCommands(app, ctx);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  } catch (const Failure& f) {
    std::cerr << "quarvel-cli: " << f.what() << '\n';
    return f.status;
  } catch (const std::exception& e) {
    std::cerr << "quarvel-cli: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
