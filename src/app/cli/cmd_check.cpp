// quarvel-cli check and emulator: what PocketNES makes of a compilation image,
// and which release an emulator image is.
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli_context.h"
#include "compilation/check.h"
#include "compilation/emulator.h"
#include "core/codepage.h"
#include "core/files.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Reads a compilation image as PocketNES does and reports on the entry headers found in it, or
// tells which release a lone emulator image is. The registration function at the end binds the
// command line to shared argument objects, and its callbacks hand those to the two workers. Each
// worker first makes sure its input files exist, then prints to standard output with code page
// 1252 text turned into UTF-8. Trouble is reported by throwing Failure.
void needFile(const std::string& path, const char* what) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    throw Failure(std::string("the ") + what + " " + path + " could not be found");
}

struct CheckArgs {
  bool tsv = false;
  std::string image;
  std::string emulator;
};

void runCheck(const CheckArgs& a) {
  needFile(a.image, "image");
  // Stays empty without --emulator; the check then goes by the emulator it finds in the image
  // itself.
  std::optional<compilation::EmulatorPart> part;
  if (!a.emulator.empty()) {
    needFile(a.emulator, "emulator image");
    part = compilation::emulatorPartOf(ReadWholeFile(a.emulator, kEmulatorLimit));
  }
  const compilation::ImageCheck c = compilation::checkImageFile(a.image, part);
  // The summary lines are for people only. With --tsv, standard output holds nothing but one row
  // per header, so a script can read it without skipping anything.
  if (!a.tsv) {
    std::cout << "reader: " << lineField(cp1252ToUtf8(c.reader.label())) << '\n';
    std::cout << "emulator: " << c.emulatorLength << " bytes, version "
              << lineField(cp1252ToUtf8(c.version));
    if (c.emulatorFileLength)
      std::cout << " (the emulator file is " << *c.emulatorFileLength
                << " bytes, longer than the release)";
    std::cout << '\n';
    if (c.splash)
      std::cout << "splash: " << compilation::kSplashBytes << " bytes at " << c.emulatorLength
                << '\n';
    else
      std::cout << "splash: none\n";
  }
  std::ostringstream line;  // one for every row: a stream costs more to make than to fill
  for (size_t i = 0; i < c.entries.size(); ++i) {
    const compilation::CheckedEntry& e = c.entries[i];
    const std::string title = cp1252ToUtf8(e.header.titleText());
    if (a.tsv) {
      std::cout << i + 1 << '\t' << e.headerOffset << '\t' << e.header.size << '\t'
                << e.header.flags << '\t' << e.header.follow << '\t' << tsvField(title) << '\t'
                << e.status() << '\n';
      continue;
    }
    // Emptying the text leaves the stream's format flags alone. The row before ended in std::left,
    // so std::right has to be set again or the numbers of every later row would shift to the left
    // edge. Widths last for one output only and are repeated per column: the third entry starts
    // with "  3  at ".
    line.str({});
    line << std::right << std::setw(3) << i + 1 << "  at " << std::setw(9) << e.headerOffset
         << std::setw(10) << e.header.size << "  flags " << std::left << std::setw(7)
         << e.header.flags << " follow " << std::setw(6) << e.header.follow << "  " << std::setw(32)
         << lineField(title) << "  " << e.status();
    std::cout << line.str() << '\n';
  }
  if (!a.tsv) std::cout << "player sees: " << lineField(cp1252ToUtf8(c.summary())) << '\n';
  std::cout.flush();
  // Thrown last, after the flush, so the complete listing is out before a hidden entry turns the
  // command into a failure.
  if (!c.allListed()) throw Failure("PocketNES will not list every entry of " + a.image);
}

void runEmulator(Context& ctx, const std::string& file) {
  needFile(file, "emulator image");
  Session& s = ctx.load();
  // The list that applies: the version's "mappers" setting, else the built-in one.
  const std::string version = compilation::applyEmulatorVersion(s, file);
  const long long length = fileLength(file);
  // The release's own length, when known, ends the line: where PocketNES starts reading.
  const auto release = compilation::releaseLength(version);
  // The row has four columns even for an unknown release: the last one is then empty, but its tab
  // is still written.
  std::cout << tsvField(cp1252ToUtf8(version)) << '\t' << length << '\t'
            << tsvField(s.options.MapperList) << '\t'
            << (release ? std::to_string(*release) : std::string()) << '\n';
  std::cout.flush();
  // The file is read whole only when its length is above 0 and within the limit; otherwise the
  // look for extra bytes is skipped and the row above stands alone. The note goes to standard
  // error, which keeps standard output at one row.
  if (length > 0 && length <= static_cast<long long>(kEmulatorLimit.bytes))
    if (const auto longer = compilation::longerThanRelease(ReadWholeFile(file, kEmulatorLimit)))
      std::cerr << compilation::longerThanReleaseText(file, *longer)
                << (longer->padding
                        ? ": the bytes after the release are padding; build with --trim-emulator "
                          "to leave them out of the image\n"
                        : ": the bytes after the release are not padding, and would hide every "
                          "entry\n");
}

}  // namespace

void registerCheckCommands(CLI::App& app, Context& ctx) {
  // The callback runs during parsing, after this function has returned. The shared pointer it
  // captures keeps the fields alive that the options write into.
  auto check = std::make_shared<CheckArgs>();
  auto* cmd = app.add_subcommand(
      "check",
      "Read an image as PocketNES does: the emulator, the splash, and for every header in the "
      "file whether the menu lists it; exit status 1 when an entry is hidden");
  cmd->add_option("image", check->image, "The compilation image (.gba)")->required();
  cmd->add_flag("--tsv", check->tsv,
                "One tab-separated row per header: index, offset, size, flags, follow, title, "
                "status");
  cmd->add_option("-e,--emulator", check->emulator,
                  "The emulator image the compilation was built with (default: found in the "
                  "image)");
  cmd->callback([check] { runCheck(*check); });

  auto file = std::make_shared<std::string>();
  auto* emu = app.add_subcommand(
      "emulator", "Tell the release of a PocketNES emulator image: version, length, mapper list");
  emu->add_option("file", *file, "The emulator image (.gba)")->required();
  addSessionFlags(emu, ctx);
  emu->callback([&ctx, file] { runEmulator(ctx, *file); });
}

}  // namespace quarvel::cli
