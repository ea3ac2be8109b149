// The picture decoder quarvel-cli loads only when it converts a picture, so
// that its other commands start without the Qt GUI libraries.
#include "app/picture/picture_module.h"

#include "ui/PictureLoader.h"

extern "C" __attribute__((visibility("default"))) bool quarvel_load_picture(
    const char* path, quarvel::splash::Picture* out) {
  auto picture = quarvel::ui::loadPicture(std::filesystem::path(path));
  if (!picture) return false;
  *out = std::move(*picture);
  return true;
}
