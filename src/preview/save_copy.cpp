/*
 * Keeps a preview run's save data in a temporary file that lives as long as the SaveCopy object.
 * The constructor also remembers the bytes it copied, and keep moves that baseline on after
 * writing the user's file.
 */
#include "preview/save_copy.h"

#include <unistd.h>

#include <algorithm>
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
  // The 4 given to mkstemps is the length of ".sav", which follows the six X's it fills in.
  std::string name = (dir / "quarvel-preview-XXXXXX.sav").string();
  // Made only to take the name; written whole below.
  if (!UniqueFd(::mkstemps(name.data(), 4))) throw FileError(name, std::strerror(errno));
  temp_ = name;
  try {
    if (fs::is_regular_file(user_, ec)) {
      started_ = ReadWholeFile(user_, kSaveLimit);
      WriteWholeFile(temp_, started_);
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the temporary file is removed here.
    fs::remove(temp_, ec);
    throw;
  }
}

SaveCopy::~SaveCopy() {
  std::error_code ec;
  fs::remove(temp_, ec);
}

void SaveCopy::keep(std::string_view bytes) {
  WriteWholeFile(user_, bytes);
  // Only after the write, so a failed one leaves the old baseline.
  started_.assign(bytes);
}

bool SaveCopy::saveDiffers(std::string_view before, std::string_view after) {
  const size_t common = std::min(before.size(), after.size());
  if (before.substr(0, common) != after.substr(0, common)) return true;
  // At most one side has bytes left: "AB" against "AB" and two FF bytes counts as equal.
  const std::string_view rest =
      before.size() > common ? before.substr(common) : after.substr(common);
  return rest.find_first_not_of('\xFF') != std::string_view::npos;
}

}  // namespace quarvel::preview
