#include "splash/convert.h"

#include "core/files.h"

namespace quarvel::splash {
namespace fs = std::filesystem;

fs::path proposedRawName(const fs::path& source) {
  // Only the file name's own extension goes: a dot in a folder name must not
  // cut the path short, and a picture without an extension is still a picture.
  fs::path out = source;
  out.replace_extension(".raw");
  return out;
}

std::optional<fs::path> PicConvert(UserDialogs& ui, const fs::path& source,
                                   const PictureLoader& load, ConvertView& view) {
  const bool stretch = ui.ask(kStretchQuestion);
  if (view.abandoned()) return std::nullopt;
  view.showSource(source);

  std::optional<Picture> picture;
  try {
    picture = load(source, stretch ? stretchRequest() : cornerRequest());
  } catch (const PictureRefused& e) {
    ui.message(kConvertFailure + " (" + source.string() + ": " + e.what() + ")");
    return std::nullopt;
  } catch (const std::exception&) {
    picture.reset();
  }
  if (!picture || !picture->valid()) {
    ui.message(kConvertFailure);
    return std::nullopt;
  }
  view.showLoaded(*picture);
  const Picture canvas = placeOnCanvas(*picture, stretch);
  picture.reset();  // a large photograph need not stay in memory while the rows are read
  view.showCanvas(canvas);
  ui.pump();
  if (view.abandoned()) return std::nullopt;

  bool stopped = false;
  const std::vector<uint16_t> words = canvasToWords(canvas, [&](int percent) {
    if (stopped) return;
    view.showPercent(percent);
    ui.pump();
    stopped = view.abandoned();
  });
  if (stopped) return std::nullopt;

  FileDialogRequest save;
  save.kind = FileDialogRequest::Save;
  save.filter = kRawFilter;
  save.initialFile = proposedRawName(source);
  const std::optional<fs::path> chosen = ui.chooseFile(save);
  if (!chosen || chosen->empty() || view.abandoned()) return std::nullopt;
  // The old file is replaced only once the new one is complete, so a declined
  // or failed write never loses it.
  if (targetExists(*chosen) && !ui.ask(overwriteQuestionFor(kRawOverwriteQuestion, *chosen)))
    return std::nullopt;
  try {
    WriteWholeFile(*chosen, encodeRaw(words));
  } catch (const FileError&) {
    ui.message(kConvertFailure);
    return std::nullopt;
  }
  return chosen;
}

SplashPick pickSplash(const Session& s, UserDialogs& ui) {
  FileDialogRequest open;
  open.kind = FileDialogRequest::Open;
  open.filter = kPickerFilter;
  open.initialDir = s.readSetting("initdirs", "pic");
  const std::optional<fs::path> chosen = ui.chooseFile(open);
  if (!chosen || chosen->empty() || FileExists(*chosen) == 0) return {};

  SplashPick pick{SplashPick::Convert, *chosen};
  if (hasRawName(*chosen)) {
    if (fileLength(*chosen) != static_cast<long long>(kRawBytes)) {
      ui.message(kRawSizeMessage);
      return {};
    }
    pick.kind = SplashPick::UseRaw;
  }
  s.writeSetting("initdirs", "pic", folderWithSeparator(*chosen));
  return pick;
}

}  // namespace quarvel::splash
