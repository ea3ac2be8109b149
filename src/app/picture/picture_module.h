// The entry point of the picture decoding module (libquarvel-picture.so), built
// from the same sources as quarvel-cli, which opens it beside itself.
#pragma once

#include <string>

#include "splash/picture.h"

extern "C" {
// False when the picture was not decoded; `refusal` then holds the reason a
// picture too large to decode is refused, or stays empty.
using QuarvelLoadPicture = bool (*)(const char* path, const quarvel::splash::DecodeRequest* request,
                                    quarvel::splash::Picture* out, std::string* refusal);
}

inline constexpr const char* kPictureModuleName = "libquarvel-picture.so";
inline constexpr const char* kPictureModuleEntry = "quarvel_load_picture";
