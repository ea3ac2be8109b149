// The picture decoder quarvel-cli loads only when it converts a picture, so
// that its other commands start without the Qt GUI libraries.
#include "app/picture/picture_module.h"

#include "ui/PictureLoader.h"

extern "C" __attribute__((visibility("default"))) bool quarvel_load_picture(
    const char* path, const quarvel::splash::DecodeRequest* request, quarvel::splash::Picture* out,
    std::string* refusal) {
  auto picture = quarvel::ui::loadPicture(std::filesystem::path(path), *request, refusal);
  if (!picture) return false;
  *out = std::move(*picture);
  return true;
}
