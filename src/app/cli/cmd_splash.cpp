// quarvel-cli splash: pictures into RAW splash files and RAW files into
// bitmaps, by the same conversion as the desktop program's.
#include <iostream>

#include "app/picture/picture_module.h"
#include "cli_context.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/program_module.h"
#include "splash/bmp.h"
#include "splash/convert.h"
#include "splash/viewer.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// Both subcommands share one set of these, which works because only one of them can be given in a
// run. stretch is set by convert alone.
struct SplashArgs {
  std::string input;
  std::string output;
  bool stretch = false;
  bool force = false;
};

// Answers by the flag alone and asks no question, as these commands work without the session's
// dialogs. Both callers run it before they read or decode the input.
void refuseToReplace(const fs::path& out, bool force) {
  if (targetExists(out) && !force)
    throw Failure(out.string() + " exists" + readOnlyWords(out) + "; add --force to replace it");
}

// Decodes a picture through the module beside the program.
std::optional<splash::Picture> loadPicture(const fs::path& file,
                                           const splash::DecodeRequest& request) {
  // A static local, so the module is looked up at the first picture and kept for later ones. If
  // the lookup throws, the variable counts as not initialised and the next call tries again.
  static QuarvelLoadPicture load = [] {
    try {
      return reinterpret_cast<QuarvelLoadPicture>(
          programModuleEntry("the picture decoder", kPictureModuleName, kPictureModuleEntry));
    } catch (const ModuleError& e) {
      throw Failure(e.what());
    }
  }();
  splash::Picture p;
  std::string refusal;
  // There are three results: a picture, a refusal with a reason, which becomes PictureRefused, and
  // a failure without one, which becomes an empty optional. convertPicture adds the reason to its
  // message only in the second case.
  if (load(file.c_str(), &request, &p, &refusal)) return p;
  if (!refusal.empty()) throw splash::PictureRefused(refusal);
  return std::nullopt;
}

void convertPicture(const SplashArgs& a) {
  const fs::path in = a.input;
  if (FileExists(in) == 0) throw Failure("cannot find the picture " + a.input);
  const fs::path out = a.output.empty() ? splash::proposedRawName(in) : fs::path(a.output);
  refuseToReplace(out, a.force);
  std::optional<splash::Picture> picture;
  try {
    // The same flag chooses the decoding request here and the placing below. They have to agree,
    // because the decoder may hand over only the part of the picture that the request needs.
    picture = loadPicture(in, a.stretch ? splash::stretchRequest() : splash::cornerRequest());
  } catch (const splash::PictureRefused& e) {
    throw Failure(splash::kConvertFailure + " (" + a.input + ": " + e.what() + ")");
  }
  if (!picture) throw Failure(splash::kConvertFailure + " (" + a.input + ")");
  // The picture is laid on the canvas, the canvas becomes 16-bit words, and encodeRaw turns those
  // into the bytes of the file.
  const std::vector<uint16_t> words =
      splash::canvasToWords(splash::placeOnCanvas(*picture, a.stretch));
  WriteWholeFile(out, splash::encodeRaw(words));
  // The picture's own size, also when the decoder handed only the part used.
  const bool part = picture->fileWidth > 0;
  // fileWidth is above 0 only when the decoder gave a part. An 800x600 picture of which a 240x160
  // corner was decoded is thus reported as 800x600.
  std::cerr << "wrote " << out.string() << ": 240x160 from "
            << (part ? picture->fileWidth : picture->width) << "x"
            << (part ? picture->fileHeight : picture->height);
  std::cerr << (a.stretch ? ", stretched" : ", unscaled") << '\n';
}

void rawToBmp(const SplashArgs& a) {
  const fs::path in = a.input;
  if (FileExists(in) == 0) throw Failure("cannot find the RAW file " + a.input);
  fs::path out = a.output;
  // Only the default name gets its ending changed, as title.raw to title.bmp; a name given with -o
  // is used exactly as typed.
  if (out.empty()) out = fs::path(in).replace_extension(".bmp");
  refuseToReplace(out, a.force);
  const std::optional<splash::Picture> picture = splash::readRawPicture(in);
  // Nothing is written when the RAW file cannot be read as a picture; the user gets the viewer's
  // message about the size.
  if (!picture) throw Failure(splash::kViewerSizeMessage);
  WriteWholeFile(out, splash::writeBmp24(*picture));
  std::cerr << "wrote " << out.string() << '\n';
}

}  // namespace

// args is shared by both callbacks and outlives this function through them, as the options write
// into its fields during parsing.
void registerSplashCommands(CLI::App& app, Context&) {
  auto* splash = app.add_subcommand("splash", "Splash pictures: 240x160 15-bit RAW files");
  splash->require_subcommand(1);
  auto args = std::make_shared<SplashArgs>();

  auto* convert = splash->add_subcommand(
      "convert", "Convert a picture (BMP, GIF, JPEG, PNG, ICO, ...) into a RAW splash file");
  convert->add_option("PICTURE", args->input, "The picture to convert")->required();
  convert->add_option("-o,--output", args->output,
                      "The RAW file to write (default: the picture's name with .raw)");
  convert->add_flag("--stretch", args->stretch,
                    "Stretch the picture to 240x160; without it the picture is placed unscaled "
                    "at the top left, black bordered or cut");
  convert->add_flag("--force", args->force, "Replace an existing output file");
  convert->callback([args] { convertPicture(*args); });

  auto* bmp = splash->add_subcommand("bmp", "Save a RAW splash file as a 24-bit Windows bitmap");
  // The size follows from the format: 240 x 160 pixels of 2 bytes each make 76800.
  bmp->add_option("RAW", args->input, "The RAW file (76800 bytes)")->required();
  bmp->add_option("-o,--output", args->output,
                  "The bitmap to write, name as given (default: the RAW file's name with .bmp)");
  bmp->add_flag("--force", args->force, "Replace an existing output file");
  bmp->callback([args] { rawToBmp(*args); });
}

}  // namespace quarvel::cli
