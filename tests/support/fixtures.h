// Test fixtures: a private program folder and settings folder per test, and
// writers of the small files tests need (NES ROMs, plain files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "core/session.h"

namespace quarvel::test {

// A fresh temporary folder, removed when the object goes; QUARVEL_HOME,
// XDG_CONFIG_HOME and XDG_DATA_HOME point below it while it lives, so no test
// touches real files.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path programDir() const { return root_ / "program"; }
  std::filesystem::path configDir() const { return root_ / "config" / "quarvel"; }
  std::filesystem::path ini() const { return configDir() / "Quarvel.ini"; }
  // The desktop's data folder (XDG_DATA_HOME), where file associations go.
  std::filesystem::path dataHome() const { return root_ / "data"; }
  Paths paths() const { return Paths{programDir(), configDir()}; }

  // A session on these folders with the CRC table built and the given options set.
  Session session(std::vector<std::pair<std::string, std::string>> options = {},
                  int buffSize = kDefaultBuffSize) const;

 private:
  std::filesystem::path root_;
};

// Bytes of an iNES ROM: "NES" 0x1A, control bytes for the mapper and SRAM bit,
// then dataSize bytes of a pattern that depends on seed.
Bytes nesRom(int mapper = 0, bool sram = false, size_t dataSize = 16384, uint32_t seed = 1);

void writeFile(const std::filesystem::path& p, std::string_view bytes);

// An entry of a compilation image as a builder writes it: the 48-byte header
// (title, the data's length, flags) and the data.
Bytes imageEntry(std::string_view title, std::string_view data, uint32_t flags = 0);

// A PNG whose header states width x height pixels of RGB, followed by a single
// row's worth of image data: enough for a reader of the size, far too little
// for the picture.
Bytes pngHeaderOnly(uint32_t width, uint32_t height);
// A GIF whose header and only frame claim width x height over almost no data.
Bytes gifHeaderOnly(uint16_t width, uint16_t height);
// A whole PNG of one colour (8-bit RGB), written row by row, so a large one is cheap to make.
Bytes pngOfOneColour(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b);

// The real PocketNES 9.99 image beside the project (../shared/emulators), the
// truth about what Quarvel builds; tests that need it skip when it is missing.
std::filesystem::path realPocketNes();

}  // namespace quarvel::test
