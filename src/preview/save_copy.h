// The temporary copy of a save file that a preview run works on, so the
// user's file stays as it was unless the user keeps the run's save.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/bytes.h"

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
  void keep(std::string_view bytes);
  // Whether `now` holds more than the user's file held at the start or at the
  // last keep (saveDiffers).
  bool changedBy(std::string_view now) const { return saveDiffers(started_, now); }

  // Whether two save memories differ, reading the bytes past the end of the
  // shorter as FF: erased memory, what the emulator gives a game without a save
  // file, or beyond a shorter one.
  static bool saveDiffers(std::string_view before, std::string_view after);

 private:
  std::filesystem::path user_;
  std::filesystem::path temp_;
  Bytes started_;  // the user's file as it was
};

}  // namespace quarvel::preview
