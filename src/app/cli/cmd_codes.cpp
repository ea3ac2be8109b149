// quarvel-cli codes: Game Genie codes decoded, and added to the hacks database
// as code lines for one ROM (and ticked for it in a project).
#include <iostream>
#include <memory>
#include <optional>

#include "cli_context.h"
#include "codes/game_genie.h"
#include "codes/hacks_append.h"
#include "core/change_lock.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/intake.h"
#include "romlist/project.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

struct CodesArgs {
  std::string code;
  std::string rom;
  std::string description;
  std::string project;
  bool force = false;  // replace a read-only hacks file
};

void printField(const std::string& key, const std::string& value) {
  std::cout << key << '\t' << tsvField(value) << '\n';
}

void printDecoded(const codes::GameGenieCode& c) {
  printField("address", codes::hexText(c.address, 4));
  printField("value", codes::hexText(c.value, 2));
  printField("compare", c.compare ? codes::hexText(*c.compare, 2) : "-");
}

codes::GameGenieCode decoded(const std::string& text) {
  const codes::GameGenieDecode d = codes::decodeGameGenie(text);
  if (!d.code) throw Failure(text + ": " + d.error, 2);
  return *d.code;
}

// The ROM as the intake would add it: its entry (title, CRC) and its bytes.
RomEntry romEntry(Session& s, const fs::path& rom) {
  const romlist::RomFacts f = romlist::inspectRom(s, rom);
  if (!f.refusal.empty()) throw Failure(f.refusal);
  return f.entry;
}

// The mapper and the kind of bank window the code's address is in, when the ROM told them.
void printWindow(const codes::GameGeniePlan& p) {
  if (p.mapping.mapper >= 0) printField("mapper", std::to_string(p.mapping.mapper));
  if (!p.mapping.window.empty()) printField("window", p.mapping.window);
}

codes::GameGeniePlan plan(const std::string& code, const RomEntry& e,
                          const std::string& description, bool showWindow = false) {
  const codes::GameGeniePlan p =
      codes::planGameGenie(code, codes::readEntryRom(e), utf8ToCp1252(description));
  if (showWindow) printWindow(p);
  if (!p.error.empty()) {
    std::string why = (p.code.letters.empty() ? code : p.code.letters) + ": " + p.error;
    // The window says why a code needs its 8-letter form or which banks were searched.
    if (!showWindow && !p.mapping.window.empty()) why += " (" + p.mapping.window + ")";
    throw Failure(why);
  }
  return p;
}

void printPlan(const codes::GameGeniePlan& p, bool withWindow = true) {
  if (withWindow) printWindow(p);
  for (const codes::GameGeniePatch& patch : p.mapping.patches)
    printField("offset", codes::hexText(patch.offset, 4) + '\t' + codes::hexText(patch.current, 2) +
                             " -> " + codes::hexText(p.code.value, 2));
  printField("line", cp1252ToUtf8(p.line));
}

void runDecode(Context& ctx, const CodesArgs& a) {
  const codes::GameGenieCode c = decoded(a.code);
  printDecoded(c);
  if (a.rom.empty()) return;
  Session& s = ctx.load();
  printPlan(plan(a.code, romEntry(s, fs::absolute(a.rom)), a.description, /*showWindow=*/true),
            /*withWindow=*/false);
}

bool sameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a).lexically_normal() == fs::absolute(b).lexically_normal();
}

void runAdd(Context& ctx, const CodesArgs& a) {
  decoded(a.code);
  Session& s = ctx.load();
  const fs::path rom = fs::absolute(a.rom);
  RomEntry e = romEntry(s, rom);

  // The entries of the project that are this file; checked before anything is written.
  std::vector<int> slots;
  // The project is read, ticked and written back under one lock.
  std::optional<ChangeLock> projectLock;
  if (!a.project.empty()) {
    projectLock.emplace(a.project);
    const romlist::ProjectLoad load = romlist::LoadProject(s, a.project);
    if (!load.message.empty()) ctx.dialogs.message(load.message);
    if (load.damaged || load.recordsLeftOut > 0)
      throw Failure("the project " + a.project + " was not read whole; nothing was changed");
    for (int i = 0; i < s.roms.count(); ++i)
      if (sameFile(s.roms[i].path(), rom)) slots.push_back(i);
    if (slots.empty())
      throw Failure("no entry of the project " + a.project + " is the file " + a.rom +
                    "; nothing was changed");
    // A game chosen by hand for a ROM the database does not know is where its codes go.
    e.HackGame = s.roms[slots.front()].HackGame;
  }

  const codes::GameGeniePlan p = plan(a.code, e, a.description);
  const Bytes game = codes::headingName(codes::ownCodesGame(s, e));
  // A read-only file says "leave me as I am": renaming a new one over it would not ask.
  if (!a.force && isReadOnlyFile(s.paths.userHacks()))
    throw Failure(s.paths.userHacks().string() +
                  " is read-only; add --force to add the code all the same");
  codes::AddedCode added;
  try {
    added = codes::addHacksLine(s, game, p.line);
  } catch (const FileError& err) {
    throw Failure("the hacks file could not be written: " + std::string(err.what()));
  } catch (const std::runtime_error& err) {
    throw Failure(p.code.letters + ": " + err.what());
  }
  printPlan(p);
  printField("game", cp1252ToUtf8(game) + (added.newGame ? " (new)" : ""));
  printField("file", added.file.string());
  if (added.existing)
    std::cerr << "the game holds this code already as its line " << added.ordinal
              << "; the file was left as it was\n";

  if (slots.empty()) return;
  for (const int i : slots) codes::tickAddedCode(s.roms[i], added.game, added.ordinal);
  try {
    romlist::SaveProject(s, a.project);
  } catch (const FileError& err) {
    throw Failure("the line was added, but the project could not be saved: " +
                  std::string(err.what()));
  }
  std::cerr << "ticked for " << slots.size() << (slots.size() == 1 ? " entry" : " entries")
            << " of " << a.project << '\n';
}

}  // namespace

void registerCodesCommands(CLI::App& app, Context& ctx) {
  auto* codes =
      app.add_subcommand("codes", "Game Genie codes and the hacks database (neshacks.txt)");
  codes->require_subcommand(1);
  auto args = std::make_shared<CodesArgs>();

  auto* decode = codes->add_subcommand(
      "decode",
      "Print the address, value and compare value of a Game Genie code; with a ROM, "
      "its mapper, the kind of bank window the address is in (fixed or switchable), "
      "the file offsets it patches and its code line");
  decode->add_option("CODE", args->code, "A Game Genie code of 6 or 8 letters")->required();
  decode->add_option("--rom", args->rom, "The ROM file (.nes, or an archive holding one)");
  decode->add_option("--description", args->description,
                     "The code line's description (default: the code)");
  addSessionFlags(decode, ctx);
  decode->callback([&ctx, args] { runDecode(ctx, *args); });

  auto* add = codes->add_subcommand(
      "add", "Add a Game Genie code as a code line for a ROM to the hacks database");
  add->add_option("CODE", args->code, "A Game Genie code of 6 or 8 letters")->required();
  add->add_option("--rom", args->rom, "The ROM file (.nes, or an archive holding one)")->required();
  add->add_option("--description", args->description,
                  "The code line's description (default: the code)");
  add->add_option("--project", args->project,
                  "Choose the game and tick the new line for this project's entries of the ROM");
  add->add_flag("--force", args->force, "Add the code even when the hacks file is read-only");
  addSessionFlags(add, ctx);
  add->callback([&ctx, args] { runAdd(ctx, *args); });
}

}  // namespace quarvel::cli
