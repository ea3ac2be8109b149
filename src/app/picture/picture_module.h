// The entry point of the picture decoding module (libquarvel-picture.so), built
// from the same sources as quarvel-cli, which opens it beside itself.
#pragma once

#include "splash/picture.h"

extern "C" {
using QuarvelLoadPicture = bool (*)(const char* path, quarvel::splash::Picture* out);
}

inline constexpr const char* kPictureModuleName = "libquarvel-picture.so";
inline constexpr const char* kPictureModuleEntry = "quarvel_load_picture";
