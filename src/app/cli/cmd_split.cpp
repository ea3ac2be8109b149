// quarvel-cli split: the ROMs of an existing compilation image, listed or
// written out as .nes files, by the same splitter as the window's.
#include <algorithm>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli_context.h"
#include "core/codepage.h"
#include "core/files.h"
#include "splitter/extract.h"
#include "splitter/splitter.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Reads and lists the image; a listing the method could not make ends the command.
splitter::Listing listImage(const std::string& image) {
  // With an error code nothing is thrown here, so a missing file, a folder and a path that cannot
  // be examined all end in the same message.
  std::error_code ec;
  if (!fs::is_regular_file(image, ec)) throw Failure("the image " + image + " could not be found");
  // Mapped: the ROMs listed are views into the file, held once.
  splitter::Listing l = splitter::MakeList(splitter::mappedImage(image, kSplitImageLimit));
  // Shown before the check below, so the version is known even when no list could be made. It goes
  // to standard error, which keeps the list on standard output free for scripts.
  std::cerr << cp1252ToUtf8(splitter::versionLabel(l)) << '\n';
  // Without a usable list the problem is the whole result. A usable list may still come with a
  // problem, for instance when it is incomplete, and both callers have to look at l.problem
  // themselves.
  if (!l.replacesList) throw Failure(l.problem);
  return l;
}

struct ListArgs {
  bool tsv = false;
  std::string image;
};

void runList(const ListArgs& a) {
  const splitter::Listing l = listImage(a.image);
  for (size_t i = 0; i < l.roms.size(); ++i) {
    const splitter::SplitRom& r = l.roms[i];
    const std::string title = cp1252ToUtf8(r.title);
    const std::string note = splitter::romNote(r);
    if (a.tsv) {
      // The note column is written even when it is empty, so each line has five fields. Size and
      // offset are plain decimal numbers without padding.
      std::cout << i + 1 << '\t' << tsvField(title) << '\t' << r.data.size() << '\t' << r.offset
                << '\t' << note << '\n';
      continue;
    }
    std::ostringstream line;
    // A separate stream per line keeps the alignment settings away from std::cout.
    line << std::right << std::setw(3) << i + 1 << "  " << std::left << std::setw(32)
         << lineField(title) << std::right << std::setw(9) << r.data.size() << "  at " << r.offset;
    if (!note.empty()) line << "  (" << note << ")";
    std::cout << line.str() << '\n';
  }
  std::cout.flush();
  // Thrown only after the list is out, so an incomplete image still shows its ROMs but ends with
  // an error status.
  if (!l.problem.empty()) throw Failure(l.problem + " The list above is what was found.");
}

// indexes are places counted from 1, as runList prints them; an empty vector stands for all ROMs.
struct ExtractArgs {
  std::string image;
  std::string dir;
  std::vector<size_t> indexes;
};

void runExtract(Context& ctx, const ExtractArgs& a) {
  // l has to live until the extraction is over: chosen holds pointers into l.roms, and the data of
  // those ROMs are views into the mapped image.
  const splitter::Listing l = listImage(a.image);
  if (!l.problem.empty()) ctx.dialogs.message(l.problem);
  splitter::ChosenRoms chosen;
  std::vector<size_t> wanted = a.indexes;
  if (wanted.empty())
    for (size_t i = 1; i <= l.roms.size(); ++i) wanted.push_back(i);
  // The whole selection is checked before anything is written. With an image of four ROMs, "2 2 5"
  // fails at 5 and leaves the folder untouched; with five ROMs it writes 2 and 5, in the order
  // given.
  for (const size_t n : wanted) {
    if (n < 1 || n > l.roms.size())
      throw Failure("there is no ROM " + std::to_string(n) + "; the image holds " +
                    std::to_string(l.roms.size()));
    // A ROM named twice is written once.
    if (std::none_of(chosen.begin(), chosen.end(), [n](const auto& c) { return c.first == n; }))
      chosen.emplace_back(n, &l.roms[n - 1]);
  }
  // Warns about damaged ROMs before the extraction starts. One without any data gets no note here.
  for (const auto& [n, rom] : chosen)
    if (const std::string note = splitter::damageNote(*rom); !note.empty() && !rom->data.empty())
      std::cerr << "ROM " << n << " \"" << cp1252ToUtf8(rom->title) << "\": " << note << '\n';

  // The database tells how long a ROM file was that the build followed with zeros.
  const Session& s = ctx.load();
  const splitter::ExtractOutcome r =
      splitter::ExtractToFolder(ctx.dialogs, chosen, a.dir, &s.bigList);
  // The paths go to standard output before any failure is raised, so a script learns which files
  // were written even when the extraction broke off.
  for (const auto& p : r.written) std::cout << lineField(p.native()) << '\n';
  std::cout.flush();
  const std::string summary = "wrote " + std::to_string(r.written.size()) +
                              (r.written.size() == 1 ? " ROM" : " ROMs") + " to " + a.dir;
  // The checks run from the most specific reason to the least, and the first that holds is
  // reported. Each starts with the number written, so a partial result is never hidden.
  if (!r.failure.empty()) throw Failure(summary + "; the extraction stopped");
  if (r.stopped) throw Failure(summary + "; stopped at an existing file, add --yes to replace it");
  // Reached when some ROMs were passed over without stopping the run: 5 chosen and 3 written gives
  // "2 not extracted".
  if (r.written.size() < chosen.size())
    throw Failure(summary + "; " + std::to_string(chosen.size() - r.written.size()) +
                  " not extracted");
  // Even with every chosen ROM written the command fails here, because ROMs further on in the
  // image may be missing from the list.
  if (!l.problem.empty()) throw Failure(summary + "; the image was not read to its end");
  std::cerr << summary << '\n';
}

}  // namespace

void registerSplitCommands(CLI::App& app, Context& ctx) {
  auto* split = app.add_subcommand(
      "split", "List the ROMs of a PocketNES compilation image or write them out as .nes files");
  split->require_subcommand(1);

  auto listArgs = std::make_shared<ListArgs>();
  auto* list = split->add_subcommand(
      "list", "List the ROMs of an image: place, title, size, offset and any damage");
  list->add_flag("--tsv", listArgs->tsv, "Tab-separated lines for scripts");
  list->add_option("image", listArgs->image, "The compilation image (.gba)")->required();
  list->callback([listArgs] { runList(*listArgs); });

  auto extractArgs = std::make_shared<ExtractArgs>();
  auto* extract = split->add_subcommand(
      "extract", "Write ROMs of an image into a folder as .nes files named by their titles");
  extract->add_option("image", extractArgs->image, "The compilation image (.gba)")->required();
  extract->add_option("-d,--dir", extractArgs->dir, "The folder to write into (made when missing)")
      ->required();
  // Bound straight to the dialogs' own flag, so the answer is already set when ExtractToFolder
  // asks about an existing file. ctx must therefore outlive the parsing.
  extract->add_flag("--yes", ctx.dialogs.yes, "Replace existing files without asking");
  extract->add_option("indexes", extractArgs->indexes,
                      "Places of the ROMs in the list (from 1); all when none is given");
  extract->callback([&ctx, extractArgs] { runExtract(ctx, *extractArgs); });
}

}  // namespace quarvel::cli
