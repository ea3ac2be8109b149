// The temporary copy of a save file that a preview run works on, so the
// user's file stays as it was unless the user keeps the run's save.
#pragma once

#include <filesystem>
#include <string_view>

namespace quarvel::preview {

class SaveCopy {
 public:
  // Copies `userSave` into a new temporary file when it exists; an empty
  // temporary file otherwise. Throws FileError.
  explicit SaveCopy(std::filesystem::path userSave);
  ~SaveCopy();
  SaveCopy(const SaveCopy&) = delete;
  SaveCopy& operator=(const SaveCopy&) = delete;

  const std::filesystem::path& user() const { return user_; }
  const std::filesystem::path& temporary() const { return temp_; }
  // Replaces the user's save file with `bytes` through a temporary file beside it.
  void keep(std::string_view bytes) const;

 private:
  std::filesystem::path user_;
  std::filesystem::path temp_;
};

}  // namespace quarvel::preview
