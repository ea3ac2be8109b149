/*
 * Loads RAW files as pictures, with or without dialogs, and saves a shown picture as a bitmap.
 * Both loaders measure the file, read it under kRawLimit and let decodeRaw check the length again
 * before wordsToPicture makes the pixels. Cancelling a dialog ends a command without a message.
 */
#include "splash/viewer.h"

#include "core/files.h"
#include "splash/bmp.h"

namespace quarvel::splash {
namespace fs = std::filesystem;
namespace {
// Exactly one picture's bytes: a file that grew after it was measured reads no further.
constexpr ReadLimit kRawLimit{kRawBytes, "a RAW splash picture"};
}  // namespace

std::optional<Picture> readRawPicture(const fs::path& file) {
  // Existence is tested first, so the length is asked only of a file that was found.
  if (FileExists(file) == 0 || fileLength(file) != static_cast<long long>(kRawBytes))
    return std::nullopt;
  // The length is checked again on what was read: the file may change in between.
  std::optional<std::vector<uint16_t>> words;
  try {
    words = decodeRaw(ReadWholeFile(file, kRawLimit));
  } catch (const FileTooLarge&) {
    return std::nullopt;
  }
  if (!words) return std::nullopt;
  return wordsToPicture(*words);
}

std::optional<Picture> openRawView(UserDialogs& ui, const ViewerStatus& status,
                                   const std::function<void(const Picture&)>& show,
                                   fs::path* opened) {
  FileDialogRequest open;
  open.kind = FileDialogRequest::Open;
  open.title = kViewerOpenTitle;
  open.filter = kViewerOpenFilter;
  const std::optional<fs::path> chosen = ui.chooseFile(open);
  if (!chosen || chosen->empty() || FileExists(*chosen) == 0) return std::nullopt;
  // A wrong length is refused before the status line changes, so this exit has no text to clear.
  if (fileLength(*chosen) != static_cast<long long>(kRawBytes)) {
    ui.message(kViewerSizeMessage);
    return std::nullopt;
  }
  // From here on each failure has to clear the status line before its message, or "Loading..."
  // would stay behind.
  status("Loading...");
  ui.pump();
  std::optional<std::vector<uint16_t>> words;
  try {
    words = decodeRaw(ReadWholeFile(*chosen, kRawLimit));
  } catch (const FileTooLarge&) {
    status("");
    ui.message(kViewerSizeMessage);
    return std::nullopt;
  } catch (const FileError& e) {
    status("");
    ui.message("The file '" + chosen->string() + "' could not be read: " + e.reason());
    return std::nullopt;
  }
  if (!words) {  // it changed its length since it was measured
    status("");
    ui.message(kViewerSizeMessage);
    return std::nullopt;
  }
  Picture picture = wordsToPicture(*words);
  // Set before show runs, so the callback can already rely on the path; on every failure it keeps
  // its old value.
  if (opened) *opened = *chosen;
  if (show) show(picture);
  status("Done");
  ui.pump();
  return picture;
}

bool saveBmpView(UserDialogs& ui, const Picture& shown, const ViewerStatus& status,
                 const fs::path& rawFile) {
  FileDialogRequest save;
  save.kind = FileDialogRequest::Save;
  save.filter = kBmpFilter;
  // For a RAW file "pics/title.raw" the dialog starts in "pics" with "title.bmp"; without a file
  // both fields keep their defaults.
  if (!rawFile.empty()) {
    save.initialDir = rawFile.parent_path();
    save.initialFile = rawFile.stem().native() + ".bmp";
  }
  const std::optional<fs::path> chosen = ui.chooseFile(save);
  if (!chosen || chosen->empty()) return false;
  // The question is asked only when the target exists, and declining it leaves before anything is
  // written.
  if (targetExists(*chosen) && !ui.ask(overwriteQuestionFor(kBmpOverwriteQuestion, *chosen)))
    return false;
  try {
    // The whole bitmap is built in memory before the write starts; writeBmp24 throws
    // std::invalid_argument for an empty picture, so the caller must pass a valid one.
    WriteWholeFile(*chosen, writeBmp24(shown));
  } catch (const FileError& e) {
    ui.message("The bitmap could not be saved as '" + chosen->string() + "': " + e.reason());
    return false;
  }
  status("Saved");
  return true;
}

}  // namespace quarvel::splash
