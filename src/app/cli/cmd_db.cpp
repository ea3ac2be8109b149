// quarvel-cli db: the ROM database.
#include <algorithm>
#include <iostream>
#include <memory>

#include "cli_context.h"
#include "core/biglist_import.h"
#include "core/codepage.h"
#include "core/files.h"

namespace quarvel::cli {
namespace {

// Makes a ROM database file from an XML dump database, or looks up one checksum in the database
// the program has loaded. Both subcommands fill the same shared argument object, each only its own
// fields. Import works without a session, while lookup loads one through the context.
struct DbArgs {
  std::string source;
  std::string output;
  std::string crc;
};

void importDb(const DbArgs& a) {
  // The source is parsed completely before the output is written, so an import that throws leaves
  // an existing output file as it was.
  const BigList table(importDumpDatabaseFile(a.source));
  WriteWholeFile(a.output, table.serialize());
  std::cerr << table.size() << " records written to " << a.output << '\n';
}

// Takes exactly eight hexadecimal digits in either case: "1a2B3c4D" passes, while "0x1a2B3c" fails
// on its x despite having eight characters.
bool isCrcText(std::string_view s) {
  return s.size() == 8 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

void lookupDb(Context& ctx, const DbArgs& a) {
  // Tested before the session is loaded, so a mistyped checksum is refused without that work.
  if (!isCrcText(a.crc)) throw Failure("not a CRC-32 (8 hexadecimal digits): " + a.crc, 2);
  const Session& s = ctx.load();
  const int i = s.bigList.FindInBigList(a.crc);
  if (i < 0) throw Failure("not found");
  const BigListEntry e = s.bigList[static_cast<size_t>(i)];
  std::cout << i << '\t' << tsvField(cp1252ToUtf8(e.GoodName)) << '\t'
            << tsvField(cp1252ToUtf8(e.GoodCodes)) << '\n';
}

}  // namespace

void registerDbCommands(CLI::App& app, Context& ctx) {
  auto* db = app.add_subcommand("db", "The ROM database (BigList.txt)");
  db->require_subcommand(1);
  auto args = std::make_shared<DbArgs>();

  auto* import = db->add_subcommand(
      "import", "Make a ROM database from an XML hash file (MAME .hsi) or Logiqx dat file");
  import->add_option("SOURCE", args->source, "The XML dump database")->required();
  import->add_option("-o,--output", args->output, "The database file to write (BigList.txt)")
      ->required();
  import->callback([args] { importDb(*args);
});

auto* lookup = db->add_subcommand(
    "lookup", "Print the index, GoodNES name and codes of a CRC-32 in the program's BigList.txt");
lookup->add_option("CRC", args->crc, "CRC-32 of the ROM data, 8 hexadecimal digits")->required();
addSessionFlags(lookup, ctx);
lookup->callback([&ctx, args] { lookupDb(ctx, *args); });
}  // namespace quarvel::cli

}  // namespace quarvel::cli
