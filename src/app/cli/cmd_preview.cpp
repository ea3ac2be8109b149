// quarvel-cli preview: runs a GBA image headless in the emulator core for a
// number of frames, with scripted key presses, and writes the last frame as a
// PNG, so an image can be checked without a cart.
#include <algorithm>
#include <iostream>

#include "cli_context.h"
#include "compilation/check.h"
#include "core/files.h"
#include "core/paths.h"
#include "preview/frame.h"
#include "preview/press_plan.h"
#include "preview/runner_module.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// The option parser fills one shared copy of these values. runPreview takes its own copy, because
// --start may raise frames on the way.
struct PreviewArgs {
  std::string image;
  std::string output;
  long long frames = 300;
  std::vector<std::string> presses;
  std::string save;
  bool force = false;
  int start = 0;  // the menu entry to start, 0 for none
};

// A screenshot replaces an earlier screenshot; any other file only with --force,
// so "-o out.gba" typed by mistake cannot destroy an image.
void checkOutput(const fs::path& out, bool force) {
  // With an error code exists() throws nothing: a path that cannot be examined counts as not there
  // and passes this check.
  std::error_code ec;
  if (force || !fs::exists(out, ec)) return;
  // All eight bytes of the PNG signature must match, so an empty or shorter file counts as another
  // kind of file and needs --force.
  if (ReadWholeFile(out).starts_with("\x89PNG\r\n\x1a\n")) return;
  throw Failure(out.string() + " exists and is not a PNG picture; add --force to replace it");
}

// The presses that move PocketNES's menu to the entry and start it; the frames
// run are raised to show the game a while.
std::vector<preview::Press> startPresses(const fs::path& image, int entry, long long& frames) {
  const compilation::ImageCheck c = compilation::checkImageFile(image);
  // The cast cannot wrap, as runPreview comes here only for an entry above 0.
  const auto plan = compilation::startPlan(c, static_cast<size_t>(entry));
  if (!plan)
    throw Failure("--start " + std::to_string(entry) + ": the menu of " + image.string() +
                      " lists " + std::to_string(c.listedCount()) +
                      (c.listedCount() == 1 ? " entry" : " entries"),
                  2);
  auto presses = preview::menuStartPresses(plan->menuFrame, plan->downs, plan->pressA);
  // This only ever raises the count: if planEnd gives 400, the default 300 becomes 514, while
  // --frames 1000 stays 1000.
  frames = std::max(frames, preview::planEnd(presses) + 114);
  return presses;
}

void runPreview(PreviewArgs a) {
  std::vector<preview::Press> plan;
  // The menu presses come first because they may raise a.frames, and the --press check below has
  // to measure against the raised count. A press at frame 400 is refused with 300 frames, but
  // accepted once --start has made them 514.
  if (a.start > 0) plan = startPresses(fs::absolute(a.image), a.start, a.frames);
  for (const auto& text : a.presses) {
    try {
      plan.push_back(preview::parsePress(text));
    } catch (const std::invalid_argument& e) {
      throw Failure(std::string("--press: ") + e.what(), 2);
    }
    // Frames count from 0, so a run of 300 has frames 0 to 299: a press at 299 is taken, one at
    // 300 is refused. Only the first frame of a press is checked; its hold may reach past the end.
    if (plan.back().frame >= a.frames)
      throw Failure("--press " + text + ": frame " + std::to_string(plan.back().frame) +
                        " is after the last frame run (" + std::to_string(a.frames - 1) +
                        "); raise --frames",
                    2);
  }
  const fs::path image = fs::absolute(a.image);
  const fs::path out = fs::absolute(a.output);
  // Checked before the emulator module is loaded, so a refusal does not cost a whole run.
  checkOutput(out, a.force);
  // A save file named with --save must exist, while the name derived from the image goes to the
  // runner unchecked, since an image need not have a save.
  const fs::path save = a.save.empty() ? preview::saveFileFor(image) : fs::absolute(a.save);
  if (!a.save.empty() && FileExists(save) == 0)
    throw Failure("cannot find the save file " + a.save);

  // Declared outside the try block, because the frame is read from the runner after the loop.
  std::unique_ptr<preview::Runner> run;
  try {
    // loadRunnerModule gives back a function that makes the runner. A PreviewError from loading,
    // from starting or from a frame ends here as one Failure, before the output file is touched.
    run = preview::loadRunnerModule()(image, save);
    for (long long f = 0; f < a.frames; ++f) run->runFrame(preview::keysAt(plan, f));
  } catch (const preview::PreviewError& e) {
    throw Failure(e.what());
  }
  // A reference into the runner, so run has to stay alive until the last use of shot.
  const preview::Frame& shot = run->frame();
  // Written before the single colour test, so a blank picture is still on disk to look at when the
  // command fails.
  WriteWholeFile(out, preview::encodePng(shot));
  const size_t colours = preview::distinctColours(shot);
  // Standard output gets the number alone and the sentence goes to standard error, so a script can
  // read the count without parsing.
  std::cout << colours << '\n';
  std::cout.flush();
  std::cerr << "wrote " << a.output << ": " << shot.width << "x" << shot.height << " after "
            << a.frames << (a.frames == 1 ? " frame" : " frames") << '\n';
  if (colours == 1) throw Failure("the last frame is a single colour: nothing was drawn");
}

}  // namespace

// The options are bound to fields of args, and parsing happens after this function has returned;
// the shared pointer in the callback keeps them alive until then.
void registerPreviewCommand(CLI::App& app, Context&) {
  auto args = std::make_shared<PreviewArgs>();
  auto* cmd = app.add_subcommand(
      "preview",
      "Run a GBA image in the built-in emulator and save its last frame as a 240x160 PNG; "
      "prints the number of colours in it, exit status 1 when it is a single colour");
  cmd->add_option("IMAGE", args->image, "The GBA image (.gba)")->required();
  cmd->add_option("-o,--output", args->output, "The PNG to write")->required();
  cmd->add_option("--frames", args->frames, "Frames to run, 59.73 per second of GBA time")
      ->default_val(300)
      ->check(CLI::Range(1LL, 100000000LL));
  // Without extra arguments each --press takes one value, so an IMAGE typed after it is not
  // swallowed as another press.
  cmd->add_option("--press", args->presses,
                  "Hold a key from a frame (counted from 0) for LEN frames (default 6): "
                  "KEY@FRAME[+LEN], KEY one of a b select start right left up down r l")
      ->allow_extra_args(false);
  // The range starts at 1, which leaves 0 to mean that --start was not given.
  cmd->add_option("--start", args->start,
                  "Start entry N of PocketNES's menu: DOWN N-1 times and A, timed for the "
                  "menu (behind a splash too); the frames run are raised to show the game")
      ->check(CLI::Range(1, 100000));
  cmd->add_option("--save", args->save,
                  "Start from this save file (default: the image's .sav when it exists); "
                  "the run works on a copy, the file stays as it is");
  cmd->add_flag("--force", args->force, "Replace an output file that is not a PNG picture");
  cmd->callback([args] { runPreview(*args); });
}

}  // namespace quarvel::cli
