// Helpers the fuzz targets share: taking pieces of the input, a dialogs object
// that answers without a user, and files made from input bytes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace quarvel::fuzz {

// The input cut into pieces: a byte, or a text up to the next NUL byte.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  uint8_t byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<uint8_t>(rest_[0]);
    rest_.remove_prefix(1);
    return b;
  }
  std::string_view text() {
    const size_t nul = rest_.find('\0');
    const std::string_view t = rest_.substr(0, nul);
    rest_.remove_prefix(nul == std::string_view::npos ? rest_.size() : nul + 1);
    return t;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// Answers every question No and each input once with a fixed value (a prompt
// that refuses it asks again and gets Cancel), or always with Cancel; keeps nothing.
class QuietDialogs : public UserDialogs {
 public:
  explicit QuietDialogs(int value = -1) : value_(value) {}
  void message(const std::string&) override {}
  bool ask(const std::string&) override { return false; }
  std::optional<std::string> input(const std::string&, const std::string&,
                                   const std::string&) override {
    answered_ = !answered_;
    if (value_ < 0 || !answered_) return std::nullopt;
    return std::to_string(value_);
  }
  std::optional<std::filesystem::path> chooseFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> chooseDirectory(const std::string&,
                                                       const std::filesystem::path&,
                                                       const std::string&) override {
    return std::nullopt;
  }

 private:
  int value_;
  bool answered_ = false;
};

// A folder of this process for the files a target makes, removed at exit.
inline const std::filesystem::path& workDir() {
  static const std::filesystem::path dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarvel-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    std::filesystem::path d(tmpl);
    static const std::filesystem::path removeAtExit = d;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return d;
  }();
  return dir;
}

// Writes the bytes as a file of that folder and returns its path.
inline std::filesystem::path writeFile(const std::string& name, std::string_view bytes) {
  const std::filesystem::path p = workDir() / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), std::streamsize(bytes.size()));
  return p;
}

// A broken promise of the code under test: libFuzzer saves the input.
inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace quarvel::fuzz
