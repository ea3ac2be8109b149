// quarvel-cli info and project: what the intake makes of ROM files, and
// project files made from ROM files or listed, by the same code as the GUI's.
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "cli_context.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/intake.h"
#include "romlist/nes_header.h"
#include "romlist/project.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Tabs stand only between fields, and each field goes through tsvField. An empty field still keeps
// its place, so the columns do not shift.
void printTsv(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += tsvField(fields[i]);
  }
  std::cout << line << '\n';
}

// A stored fixed text as shown: without padding, and empty where it was never stored.
template <size_t N>
std::string shown(const FixedText<N>& t) {
  // Spaces and zero bytes go from both ends, in any mixture, while those inside stay: " A B"
  // followed by two zero bytes becomes "A B". Trimming comes before the conversion to UTF-8, while
  // one byte is still one character.
  std::string s = t.str();
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.erase(0, 1);
  return cp1252ToUtf8(s);
}

// Any value but 0 counts as true, so 1 and -1 both give "True".
std::string boolText(int16_t v) { return v != 0 ? "True" : "False"; }

struct InfoArgs {
  bool tsv = false;
  std::vector<std::string> files;
};

// Inspects each file in turn without adding it to the list. A refused file is reported and counted
// but does not stop the others; the count turns into a failure once all have been shown.
void runInfo(Context& ctx, const InfoArgs& a) {
  Session& s = ctx.load();
  int refused = 0;
  for (const auto& file : a.files) {
    const romlist::RomFacts f = romlist::inspectRom(s, file);
    if (!f.refusal.empty()) {
      ctx.dialogs.message(f.refusal);
      ++refused;
      continue;
    }
    const RomEntry& e = f.entry;
    std::optional<BigListEntry> known;
    // A negative index means the database has no such ROM. known then stays empty, and both of its
    // columns are printed as empty strings, so a line has 11 fields either way.
    if (f.bigListIndex >= 0) known = s.bigList[static_cast<size_t>(f.bigListIndex)];
    // The order here is the column order promised by the --tsv help, and the labels below follow
    // it too. A change has to be made in all three places.
    const std::vector<std::string> fields = {e.path().native(),
                                             shown(e.Title),
                                             std::to_string(e.Size),
                                             std::to_string(e.Mapper),
                                             romlist::GetMapperName(e.Mapper),
                                             boolText(e.SRAM),
                                             shown(e.Crc),
                                             std::to_string(f.bigListIndex),
                                             known ? cp1252ToUtf8(known->GoodName) : std::string(),
                                             known ? cp1252ToUtf8(known->GoodCodes) : std::string(),
                                             std::to_string(e.Flags)};
    if (a.tsv) {
      printTsv(fields);
      continue;
    }
    static const char* const labels[] = {"title",     "size", "mapper",        "mapper name",
                                         "SRAM",      "CRC",  "BigList index", "GoodName",
                                         "GoodCodes", "flags"};
    std::cout << lineField(fields[0]) << '\n';
    // The path is printed alone as the heading and has no label, so the labels lag by one:
    // fields[1], the title, takes labels[0], and fields[10], the flags, takes labels[9].
    for (size_t i = 1; i < fields.size(); ++i)
      std::cout << "  " << std::left << std::setw(14) << labels[i - 1] << lineField(fields[i])
                << '\n';
  }
  // Flushed before the failure is thrown, so the listing comes out ahead of the error text.
  std::cout.flush();
  if (refused)
    throw Failure(std::to_string(refused) + " of " + std::to_string(a.files.size()) +
                  " files are not ROMs the list takes");
}

// files may be empty, as the option is not required; the command then saves a project to which no
// file was added.
struct NewArgs {
  std::string output;
  std::vector<std::string> files;
};

void runProjectNew(Context& ctx, const NewArgs& a) {
  Session& s = ctx.load();
  const fs::path out = fs::absolute(a.output);
  // Asked before the work, so a script that forgot --yes learns it at once.
  if (targetExists(out) && !ctx.dialogs.ask(overwriteQuestionFor(romlist::kOverwriteQuestion, out)))
    throw Failure(a.output + " exists" + readOnlyWords(out) + "; add --yes to replace it");
  // The batch has to be finished before its refusals are counted and the list is saved.
  romlist::AddBatch batch(s, ctx.dialogs);
  addFiles(batch, a.files);
  batch.finish();
  const int refused = batch.refused();
  // Saved even when some files were refused: the project holds what could be added, and the
  // failure below tells how many are missing.
  romlist::SaveProject(s, out);
  const int n = s.roms.count();
  std::string summary =
      "wrote " + a.output + ": " + std::to_string(n) + (n == 1 ? " ROM" : " ROMs");
  if (refused == 0) {
    std::cerr << summary << '\n';
    return;
  }
  // The failure carries the summary as well, so the user learns that the file was written although
  // the exit status reports an error. With 3 of 10 files refused it ends in "3 of 10 files not
  // added".
  throw Failure(summary + "; " + std::to_string(refused) + " of " + std::to_string(a.files.size()) +
                " files not added");
}

struct ListArgs {
  bool tsv = false;
  std::string project;
};

// Prints what could be read before it shows the load's message or fails, so a damaged project
// still gives a useful list.
void runProjectList(Context& ctx, const ListArgs& a) {
  Session& s = ctx.load();
  const romlist::ProjectLoad load = romlist::LoadProject(s, a.project);
  // count() walks the list: once, not on every line.
  for (int i = 0, n = s.roms.count(); i < n; ++i) {
    const RomEntry& e = s.roms[i];
    // The order matches the columns in the --tsv help. The plain listing below takes its texts
    // from here by index: 1 is the title, 5 the CRC and 6 the path.
    const std::vector<std::string> fields = {
        std::to_string(i),        shown(e.Title), std::to_string(e.Size), std::to_string(e.Flags),
        std::to_string(e.Follow), shown(e.Crc),   e.path().native(),      boolText(e.FromZip)};
    if (a.tsv) {
      printTsv(fields);
      continue;
    }
    // Each line is built in its own stream, so the changes between left and right alignment do not
    // stay behind on std::cout. The widths are minimums: a title longer than 32 is printed whole
    // and pushes the rest of its line along.
    std::ostringstream line;
    line << std::right << std::setw(3) << i << "  " << std::left << std::setw(32)
         << lineField(fields[1]) << std::right << std::setw(9) << e.Size << std::setw(7) << e.Flags
         << std::setw(6) << e.Follow << "  " << std::left << std::setw(8) << lineField(fields[5])
         << "  " << lineField(fields[6]) << (e.FromZip ? "  (from archive)" : "");
    std::cout << line.str() << '\n';
  }
  std::cout.flush();
  if (!load.message.empty()) ctx.dialogs.message(load.message);
  if (load.damaged) throw Failure(a.project + " is damaged; the list above is what could be read");
}

}  // namespace

// Also creates the "project" command, under which registerRenameCommands later hangs its own; this
// one must be called first.
void registerRomlistCommands(CLI::App& app, Context& ctx) {
  auto info = std::make_shared<InfoArgs>();
  auto* infoCmd = app.add_subcommand(
      "info", "Show what adding each file to the ROM list would store (.nes, .zip, .7z)");
  infoCmd->add_flag("--tsv", info->tsv,
                    "One tab-separated line per file: path, title, size, mapper, mapper name, "
                    "SRAM, CRC, BigList index, GoodName, GoodCodes, flags");
  infoCmd->add_option("files", info->files, "ROM files and archives")->required();
  addSessionFlags(infoCmd, ctx);
  infoCmd->callback([&ctx, info] { runInfo(ctx, *info); });

  auto* project = app.add_subcommand("project", "Project files (.qvr)");
  // Naming "project" alone is an error: exactly one of its subcommands has to follow.
  project->require_subcommand(1);

  auto made = std::make_shared<NewArgs>();
  auto* newCmd = project->add_subcommand("new", "Make a project of ROM files and archives");
  newCmd->add_option("-o,--output", made->output, "The project file to write")->required();
  newCmd->add_option("files", made->files, "ROM files and archives, in list order");
  addSessionFlags(newCmd, ctx);
  newCmd->callback([&ctx, made] { runProjectNew(ctx, *made); });

  auto list = std::make_shared<ListArgs>();
  auto* listCmd = project->add_subcommand("list", "List the ROMs of a project");
  listCmd->add_flag("--tsv", list->tsv,
                    "One tab-separated line per ROM: slot, title, size, flags, follow, CRC, "
                    "path, FromZip");
  listCmd->add_option("project", list->project, "The project file")->required();
  addSessionFlags(listCmd, ctx);
  listCmd->callback([&ctx, list] { runProjectList(ctx, *list); });
}

}  // namespace quarvel::cli
