// quarvel-cli sav: PocketNES 8 save files for scripts, by the save manager's
// own commands: list the blocks, copy blocks from one file to the end of
// another, delete and move blocks. Blocks are numbered from 1, as listed.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli_context.h"
#include "core/change_lock.h"
#include "core/codepage.h"
#include "core/files.h"
#include "saves/save_manager.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

using saves::kDestination;
using saves::kSource;

// Loads a file into a section; a file that cannot be taken ends the command
// before anything is written.
// A damaged file is taken only where nothing is written back to it: the source
// of a copy, and a listing; the note then says so.
void load(Context* ctx, saves::SaveBlocks& t, const std::string& file, int section,
          bool writing = true) {
  const bool partial = section == kSource || !writing;
  const saves::LoadResult r = saves::ReadSRAM(t, file, section, partial);
  if (!r.loaded) throw Failure(r.message + (writing ? " Nothing was written." : ""));
  if (!r.message.empty()) {
    if (ctx)
      ctx->dialogs.message(r.message);
    else
      std::cerr << r.message << '\n';
  }
}

// The block numbers as indexes of the section, each once, in the order given.
std::vector<int> indexesOf(const saves::SaveBlocks& t, int section, const std::string& file,
                           const std::vector<int>& numbers) {
  const int count = t.CountSlots(section);
  std::vector<int> out;
  for (const int n : numbers) {
    if (n < 1 || n > count)
      throw Failure("there is no block " + std::to_string(n) + "; " + file + " holds " +
                    std::to_string(count));
    out.push_back(n - 1);
  }
  return out;
}

// Writes the destination section; the reason of a refusal has been shown.
void write(Context& ctx, const saves::SaveBlocks& t, const std::string& file) {
  const int before = ctx.dialogs.messages;
  if (saves::saveDestination(t, ctx.dialogs, file)) {
    const int n = t.CountSlots(kDestination);
    std::cerr << "wrote " << file << ": " << n << (n == 1 ? " block" : " blocks") << '\n';
    return;
  }
  if (ctx.dialogs.messages == before)
    throw Failure(file + " exists" + readOnlyWords(file) + "; add --yes to replace it");
  throw Failure("nothing was written");
}

struct ListArgs {
  bool tsv = false;
  std::string file;
};

void runList(const ListArgs& a) {
  saves::SaveBlocks t;
  load(nullptr, t, a.file, kDestination, /*writing=*/false);
  for (int i = 0; i < t.CountSlots(kDestination); ++i) {
    const saves::SaveBlock& b = t.at(kDestination, i);
    const std::string title = cp1252ToUtf8(b.shownTitle());
    // The configuration block's word there is no play time but the checksum of
    // the game owning the live SRAM, written as that game's checksum column is.
    const bool timed = saves::keepsPlayTime(b);
    if (a.tsv) {
      std::cout << i + 1 << '\t' << tsvField(title) << '\t' << b.BlockType << '\t'
                << saves::typeName(b.BlockType) << '\t' << b.BlockSize << '\t';
      if (timed)
        std::cout << static_cast<uint32_t>(b.Frames) << '\t' << saves::playTimeText(b.Frames);
      else
        std::cout << b.Frames << '\t';
      std::cout << '\t' << b.Checksum << '\n';
      continue;
    }
    const std::string time =
        timed ? saves::playTimeText(b.Frames) : "owner CS " + std::to_string(b.Frames);
    std::ostringstream line;
    line << std::right << std::setw(3) << i + 1 << "  " << std::left << std::setw(32)
         << lineField(title) << "  " << std::setw(10) << saves::typeName(b.BlockType) << std::right
         << std::setw(6) << b.BlockSize << "  " << std::setw(9) << time << "  CS " << b.Checksum;
    std::cout << line.str() << '\n';
  }
  if (!a.tsv) {
    for (const auto& s : saves::destStats(t)) std::cout << lineField(s) << '\n';
    const std::string live = saves::liveSramLine(t.usedBlocks(kDestination));
    if (!live.empty()) std::cout << lineField(cp1252ToUtf8(live)) << '\n';
  }
  std::cout.flush();
}

struct CopyArgs {
  std::string source, dest;
  std::vector<int> blocks;
};

void runCopy(Context& ctx, const CopyArgs& a) {
  // From reading the destination to writing it, so that a second writer adds to this result.
  const ChangeLock lock(a.dest);
  saves::SaveBlocks t;
  load(&ctx, t, a.source, kSource);
  // A destination that does not exist yet starts empty and becomes a new save file.
  if (targetExists(a.dest)) load(&ctx, t, a.dest, kDestination);
  for (const int i : indexesOf(t, kSource, a.source, a.blocks)) {
    const std::string refusal = t.copyToDestination(i);
    if (refusal.empty()) continue;
    ctx.dialogs.message("block " + std::to_string(i + 1) + ": " + refusal);
    throw Failure("nothing was written");
  }
  write(ctx, t, a.dest);
}

struct DeleteArgs {
  std::string file;
  std::vector<int> blocks;
};

void runDelete(Context& ctx, const DeleteArgs& a) {
  const ChangeLock lock(a.file);
  saves::SaveBlocks t;
  load(&ctx, t, a.file, kDestination);
  std::vector<int> gone = indexesOf(t, kDestination, a.file, a.blocks);
  // From the last up, so the numbers named keep meaning the blocks as listed.
  std::sort(gone.begin(), gone.end(), std::greater<>());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  for (const int i : gone)
    if (const std::string q = saves::deleteQuestion(t, i);
        !q.empty() && !ctx.dialogs.ask(cp1252ToUtf8(q)))
      throw Failure("nothing was written; add --yes to delete the configuration block");
  for (const int i : gone) t.deleteBlock(i);
  write(ctx, t, a.file);
}

struct MoveArgs {
  std::string file;
  int block = 0, to = 0;
};

void runMove(Context& ctx, const MoveArgs& a) {
  const ChangeLock lock(a.file);
  saves::SaveBlocks t;
  load(&ctx, t, a.file, kDestination);
  int at = indexesOf(t, kDestination, a.file, {a.block})[0];
  const int to = indexesOf(t, kDestination, a.file, {a.to})[0];
  // One neighbour at a time, as the window's up and down buttons move blocks.
  while (at != to) at = t.moveBlock(at, to < at ? -1 : +1);
  write(ctx, t, a.file);
}

}  // namespace

void registerSavesCommands(CLI::App& app, Context& ctx) {
  auto* sav = app.add_subcommand("sav",
                                 "PocketNES 8 save files (.sav): list, copy, delete and "
                                 "move blocks; blocks are numbered from 1");
  sav->require_subcommand(1);

  auto list = std::make_shared<ListArgs>();
  auto* listCmd = sav->add_subcommand(
      "list", "List the blocks of a save file, then its free space, used space and free slots");
  listCmd->add_flag("--tsv", list->tsv,
                    "One tab-separated line per block: number, title, type, type name, size, "
                    "frames, play time, checksum; for the configuration block the frames "
                    "column holds the owner's checksum and the play time is empty");
  listCmd->add_option("file", list->file, "The save file")->required();
  listCmd->callback([list] { runList(*list); });

  auto copy = std::make_shared<CopyArgs>();
  auto* copyCmd = sav->add_subcommand(
      "copy", "Copy blocks of SRC to the end of DEST (made when it does not exist)");
  copyCmd->add_option("source", copy->source, "The save file to copy from")->required();
  copyCmd->add_option("dest", copy->dest, "The save file to copy to")->required();
  copyCmd->add_option("blocks", copy->blocks, "Numbers of the blocks of SRC, in the order wanted")
      ->required();
  addSessionFlags(copyCmd, ctx);
  copyCmd->callback([&ctx, copy] { runCopy(ctx, *copy); });

  auto del = std::make_shared<DeleteArgs>();
  auto* delCmd = sav->add_subcommand("delete", "Delete blocks of a save file");
  delCmd->add_option("file", del->file, "The save file")->required();
  delCmd->add_option("blocks", del->blocks, "Numbers of the blocks, as listed")->required();
  addSessionFlags(delCmd, ctx);
  delCmd->callback([&ctx, del] { runDelete(ctx, *del); });

  auto move = std::make_shared<MoveArgs>();
  auto* moveCmd = sav->add_subcommand("move", "Move a block of a save file to another place");
  moveCmd->add_option("file", move->file, "The save file")->required();
  moveCmd->add_option("block", move->block, "Number of the block, as listed")->required();
  moveCmd->add_option("to", move->to, "The number it is to have")->required();
  addSessionFlags(moveCmd, ctx);
  moveCmd->callback([&ctx, move] { runMove(ctx, *move); });
}

}  // namespace quarvel::cli
