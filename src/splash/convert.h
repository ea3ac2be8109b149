// Turning an ordinary picture into a RAW splash file, and the main window's
// splash picker that either takes a RAW file as it is or sends a picture here.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"
#include "splash/picture.h"

namespace quarvel::splash {

inline const std::string kStretchQuestion =
    "Do you wish to stretch this picture to 240x160 pixels? If it's too small, it will be black "
    "bordered. If it's too large, it will turnicated";
inline const std::string kConvertFailure = "File type is not accepted, or file is corrupt.";
inline const std::string kRawOverwriteQuestion = "File already exists. Over write?";
inline const std::string kRawSizeMessage =
    "The file loaded is not 76800Bytes large. If you choose a .RAW file, it must be a 15bit "
    "240x160(x15) file. You can select a non-.raw file (any major graphic format is fine) and "
    "this program will automaticly generate a .raw for you.";
inline const std::string kPickerFilter =
    // The types the picture decoder here reads; metafiles it does not.
    "All Supported Types|*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.cur;*.raw|All Convertable "
    "Types|*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.cur|Raw 15bit Bitmaps|*.raw|All Files|*.*";
inline const std::string kRawFilter = "Raw 15bit Bitmaps|*.raw|All Files|*.*";

// The front end's picture decoder: the picture at its natural size (or smaller
// where the request allows), or nothing when the file is not a picture it can
// read whole. It throws PictureRefused for a picture too large to decode.
using PictureLoader =
    std::function<std::optional<Picture>(const std::filesystem::path&, const DecodeRequest&)>;

// What the converter window shows while it works; every step is optional.
class ConvertView {
 public:
  virtual ~ConvertView() = default;
  virtual void showSource(const std::filesystem::path& /*source*/) {}
  virtual void showLoaded(const Picture& /*picture*/) {}
  virtual void showCanvas(const Picture& /*canvas*/) {}
  virtual void showPercent(int /*percent*/) {}
  // True once the window has been told to go (the program is ending): the
  // conversion then stops where it is and writes nothing.
  virtual bool abandoned() const { return false; }
};

// The RAW file name proposed for a picture: its name with the last extension
// of the file name (not of a folder) replaced by ".raw", or ".raw" appended
// when the name has none.
std::filesystem::path proposedRawName(const std::filesystem::path& source);

// The whole conversion of the converter window: asks whether to stretch,
// loads and draws the picture, converts it with progress, asks for the RAW
// file to write (and before replacing one), writes it. The written path, or
// nothing when cancelled, declined or failed (failures have been shown).
std::optional<std::filesystem::path> PicConvert(UserDialogs& ui,
                                                const std::filesystem::path& source,
                                                const PictureLoader& load, ConvertView& view);

// What the splash picker decided.
struct SplashPick {
  enum Kind {
    Nothing,  // cancelled, a missing file, or a RAW file of the wrong size
    UseRaw,   // a RAW file of 76800 bytes: goes into the path box as it is
    Convert,  // any other file: goes to the converter
  } kind = Nothing;
  std::filesystem::path path;
};

// The click on the splash picker button: the open dialog in the remembered
// "pic" folder, the RAW checks, and the folder remembered after a pick.
SplashPick pickSplash(const Session& s, UserDialogs& ui);

}  // namespace quarvel::splash
