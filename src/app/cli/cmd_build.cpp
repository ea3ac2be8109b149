// quarvel-cli build: the compilation image from a project and ROM files, by the
// same build as the GUI's.
#include <charconv>
#include <climits>
#include <iostream>

#include "cli_context.h"
#include "compilation/build.h"
#include "compilation/emulator.h"
#include "compilation/launch.h"
#include "core/codepage.h"
#include "core/files.h"
#include "romlist/intake.h"
#include "romlist/project.h"
#include "spawn_starter.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Turns one command line into a compilation image: CLI11 fills the fields below, the callback
// hands them to runBuild, and runBuild passes them on to the shared build code. Paths are checked
// before the session is loaded, then the project's ROMs go in, then the files named on the command
// line, and only then is the image built. The entry list goes to standard output, the summary to
// standard error or into a thrown Failure. A Failure can therefore mean that nothing was written,
// or that the image exists but is incomplete.
struct BuildArgs {
  std::string emulator;
  std::string output;
  std::string project;
  std::string splash;
  bool pad = false;
  bool align = false;
  bool blankSav = false;
  bool trimEmulator = false;
  bool force = false;
  bool launch = false;
  int bankSize = 0;
  std::vector<std::string> files;
};

// The padding unit: a whole number of bytes that fits an int, said in those words.
CLI::Validator bankSizeCheck() {
  // One text serves every refusal, whether the value is no number at all or outside the range.
  const std::string range = "a whole number from 1 to " + std::to_string(INT_MAX);
  return CLI::Validator(
      [range](std::string& text) -> std::string {
        const char* end = text.data() + text.size();
        long long n = 0;
        // from_chars takes neither leading blanks nor a plus sign, and `stop` must reach the end,
        // so "16k" is refused although 16 was read. Parsing into a long long lets 3000000000 be
        // read and then refused as above INT_MAX instead of failing to fit.
        const auto [stop, ec] = std::from_chars(text.data(), end, n);
        if (ec != std::errc() || stop != end || n < 1 || n > INT_MAX) return "must be " + range;
        return {};
      },
      "INT in 1.." + std::to_string(INT_MAX));
}

void runBuild(Context& ctx, const BuildArgs& a) {
  const fs::path emulator = fs::absolute(a.emulator);
  const fs::path output = fs::absolute(a.output);
  if (FileExists(emulator) == 0) throw Failure("PocketNES ROM file is not valid!");
  // A script names its splash on purpose; a typing slip should not give an image without it.
  if (!a.splash.empty() && FileExists(a.splash) == 0)
    throw Failure("the splash file " + a.splash + " could not be found");
  std::error_code ec;
  // Tested ahead of --force, which may replace a file but never a folder. With `ec` a failing
  // lookup counts as "not a folder" and does not throw.
  if (fs::is_directory(output, ec))
    throw Failure(a.output + " is a folder; give the name of the image file to write");
  // Only --force permits replacing the file; --yes is not consulted here. The question is printed
  // with its fixed answer so that the user sees what was declined.
  if (targetExists(output) && !a.force) {
    std::cerr << overwriteQuestionFor("File already exists, do you wish to overwrite?", output)
              << " [no]\n";
    throw Failure(a.output + " exists" + readOnlyWords(output) + "; add --force to replace it");
  }

  Session& s = ctx.load();
  // Zero means --bank-size was not given, since the validator refuses 0. The override has to
  // follow load(), which fills the session from the settings.
  if (a.bankSize > 0) s.BankSize = a.bankSize;
  if (!a.project.empty()) {
    const romlist::ProjectLoad load = romlist::LoadProject(s, a.project);
    if (!load.message.empty()) ctx.dialogs.message(load.message);
    if (load.damaged || load.recordsLeftOut > 0)
      throw Failure("the project " + a.project + " was not read whole; nothing was built");
  }
  // The emulator's mapper list, for the unsupported-mapper warning while adding.
  compilation::applyEmulatorVersion(s, emulator);
  // The batch appends after the project's ROMs. A refused file does not stop the build; it is
  // counted and reported at the end.
  romlist::AddBatch batch(s, ctx.dialogs);
  addFiles(batch, a.files);
  batch.finish();
  const int refused = batch.refused();

  compilation::BuildRequest request;
  request.emulator = emulator;
  if (!a.splash.empty()) request.splash = fs::absolute(a.splash);
  // A flag can only switch a setting on: without --pad, a nonzero cPad still pads. Trimming below
  // follows its flag alone.
  request.pad = a.pad || s.options.cPad != 0;
  request.align = a.align || s.options.cAlign != 0;
  request.blankSav = a.blankSav || s.options.cBlankSav != 0;
  request.trimEmulator =
      a.trimEmulator ? compilation::BuildRequest::Trim::Yes : compilation::BuildRequest::Trim::No;
  const compilation::BuildResult r = compilation::buildImage(s, ctx.dialogs, request, output);
  if (!r.written && r.emulatorPadded && !a.trimEmulator)
    throw Failure("nothing was built; add --trim-emulator to leave the emulator's padding out");
  if (!r.written) throw Failure("nothing was built");
  SpawnStarter starter;
  // The launch comes before the missing items are counted, so it happens even when the command
  // then ends with a failure status.
  if (a.launch) {
    s.programStarter = &starter;
    compilation::afterBuildLaunch(s, output);
  }

  // Conversion to UTF-8 comes first because lineField recognises C1 controls by their UTF-8 byte
  // pairs. A tab inside a title is escaped, leaving one real tab per line.
  for (const auto& e : r.entries)
    std::cout << lineField(cp1252ToUtf8(e.title)) << '\t' << e.size << '\n';
  // Flushed so that the list precedes the summary where both streams share a terminal.
  std::cout.flush();
  std::string summary = "wrote " + a.output + ": " + std::to_string(r.entries.size()) +
                        (r.entries.size() == 1 ? " entry, " : " entries, ") +
                        std::to_string(r.imageLength) + " bytes";
  for (const auto& note : r.notes) summary += "; " + note;
  size_t hidden = 0;
  // An unlisted entry counts as hidden only if bits 16 and 17 of its flags are both clear; with
  // flags 0x10000 it is passed over.
  for (const auto& e : r.check.entries)
    if (!e.listed() && (e.header.flags & 0x30000u) == 0) ++hidden;
  // A code that could not be applied is a ROM that did not come out as asked for.
  const size_t missing = r.leftOut.size() + static_cast<size_t>(refused) + hidden +
                         static_cast<size_t>(r.codesLeftOut);
  if (missing == 0) {
    std::cerr << summary << '\n';
    return;
  }
  // Only what happened: a ROM left out, a file not added, an entry hidden, a code refused.
  std::vector<std::string> notes;
  if (!r.leftOut.empty()) notes.push_back(std::to_string(r.leftOut.size()) + " left out");
  if (refused) notes.push_back(std::to_string(refused) + " not added");
  if (hidden) notes.push_back(std::to_string(hidden) + " hidden from the menu");
  if (r.codesLeftOut)
    notes.push_back(std::to_string(r.codesLeftOut) +
                    (r.codesLeftOut == 1 ? " code not applied" : " codes not applied"));
  // With one ROM left out and two files refused this appends "; 1 left out, 2 not added".
  for (size_t k = 0; k < notes.size(); ++k) summary += (k == 0 ? "; " : ", ") + notes[k];
  // The image stays on disk; the nonzero status tells a script that it lacks something asked for.
  throw Failure(summary);
}

}  // namespace

void registerBuildCommand(CLI::App& app, Context& ctx) {
  // Parsing happens after this function returns, so the callback's copy of the shared pointer
  // keeps alive the fields the options write to. `ctx` is held by reference and must outlive the
  // parse.
  auto args = std::make_shared<BuildArgs>();
  auto* cmd = app.add_subcommand(
      "build", "Build a PocketNES compilation image from a project and ROM files (.nes, .zip)");
  cmd->add_option("-e,--emulator", args->emulator, "The PocketNES emulator image (.gba)")
      ->required();
  cmd->add_option("-o,--output", args->output, "The compilation image to write (.gba)")->required();
  cmd->add_option("--project", args->project, "Start from the ROM list of this project (.qvr)");
  cmd->add_option("--splash", args->splash, "Put this RAW splash picture behind the emulator");
  cmd->add_flag("--pad", args->pad, "Pad the image with 0xFF to a whole bank (as option cPad)");
  cmd->add_flag("--align", args->align,
                "Align every ROM's data to 256 bytes, faster on PocketNES (as option cAlign)");
  cmd->add_flag("--blank-sav", args->blankSav,
                "Make a blank .sav of 65536 FF bytes beside the image when none is there (as "
                "option cBlankSav)");
  cmd->add_flag("--trim-emulator", args->trimEmulator,
                "Leave out the padding (all 00 or all FF) after the release in an emulator file "
                "longer than its release; the file itself is not changed");
  cmd->add_option("--bank-size", args->bankSize, "Bank size for the padding (default: BankSize)")
      ->check(bankSizeCheck());
  cmd->add_flag("--force", args->force, "Replace an existing output file");
  cmd->add_flag("--launch", args->launch,
                "Then start the emulator and flashing program as the options cEmu and cFlash say "
                "(\"$f\" stands for the image, \"$d\" for its folder)");
  cmd->add_option("files", args->files, "ROM files and archives to add after the project's");
  addSessionFlags(cmd, ctx);
  cmd->callback([&ctx, args] { runBuild(ctx, *args); });
}

}  // namespace quarvel::cli
