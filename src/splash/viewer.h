// The RAW viewer's two commands: opening a RAW file as a picture, and saving
// the shown picture as a 24-bit Windows bitmap.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "splash/picture.h"

namespace quarvel::splash {

inline const std::string kViewerOpenTitle = "Select your 240x160 15bit raw file.";
inline const std::string kViewerOpenFilter = "240x160x15bit .RAW Files|*.raw|All files|*.*";
inline const std::string kViewerSizeMessage = "This will only open 76800byte 240x160 raw files.";
inline const std::string kBmpFilter = "Windows 24bit Bitmaps|*.bmp|All files|*.*";
inline const std::string kBmpOverwriteQuestion = "The file already exists, over right?";

// Status texts of the viewer's status line.
using ViewerStatus = std::function<void(const std::string&)>;

// The picture of a RAW file, or nothing when the file is missing, cannot be
// read or is not exactly 76800 bytes long.
std::optional<Picture> readRawPicture(const std::filesystem::path& file);

// "Open File": the open dialog, the size check with its message, then the
// picture, handed to `show` between "Loading..." and "Done". Nothing when
// nothing is to be shown.
// `opened`, when given, receives the file shown.
std::optional<Picture> openRawView(UserDialogs& ui, const ViewerStatus& status,
                                   const std::function<void(const Picture&)>& show = {},
                                   std::filesystem::path* opened = nullptr);

// "Save as .bmp": the save dialog, the question before replacing a file, then
// the bitmap of `shown` under the name as typed ("Saved" after). True when written.
// The dialog proposes the RAW file's name with ".bmp", beside it.
bool saveBmpView(UserDialogs& ui, const Picture& shown, const ViewerStatus& status,
                 const std::filesystem::path& rawFile = {});

}  // namespace quarvel::splash
