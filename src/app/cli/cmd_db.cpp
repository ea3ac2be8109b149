// quarvel-cli db: the ROM database.
#include "cli_context.h"

namespace quarvel::cli {

void registerDbCommands(CLI::App& app, Context& ctx) {
  auto* db = app.add_subcommand("db", "The ROM database (BigList.txt)");
  db->require_subcommand(1);
  (void)ctx;
}

}  // namespace quarvel::cli
