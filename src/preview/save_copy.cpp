#include "preview/save_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/files.h"
#include "preview/runner.h"

namespace quarvel::preview {
namespace fs = std::filesystem;

fs::path saveFileFor(const fs::path& image) { return fs::path(image).replace_extension(".sav"); }

SaveCopy::SaveCopy(fs::path userSave) : user_(std::move(userSave)) {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string name = (dir / "quarvel-preview-XXXXXX.sav").string();
  // Made only to take the name; written whole below.
  if (!UniqueFd(::mkstemps(name.data(), 4))) throw FileError(name, std::strerror(errno));
  temp_ = name;
  try {
    if (fs::is_regular_file(user_, ec)) WriteWholeFile(temp_, ReadWholeFile(user_, kSaveLimit));
  } catch (...) {
    fs::remove(temp_, ec);
    throw;
  }
}

SaveCopy::~SaveCopy() {
  std::error_code ec;
  fs::remove(temp_, ec);
}

void SaveCopy::keep(std::string_view bytes) const { WriteWholeFile(user_, bytes); }

}  // namespace quarvel::preview
