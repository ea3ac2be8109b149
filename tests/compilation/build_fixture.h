// A session with a private home, an emulator image of a known release and
// helpers that put ROM files into the buffer the way intake leaves them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "compilation/build.h"
#include "core/files.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {

// Bytes of a stand-in file: a pattern that never looks like a header or padding.
inline Bytes patternBytes(size_t n, unsigned seed = 7) {
  Bytes b(n, '\0');
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 31 + seed) % 251);
  return b;
}

class BuildTest : public ::testing::Test {
 protected:
  TempHome home;
  Session s = home.session();
  std::filesystem::path dir = home.root() / "work";
  std::filesystem::path emulator = dir / "pocketnes.gba";
  Bytes emulatorBytes = patternBytes(45088);  // release 7a

  void SetUp() override { writeFile(emulator, emulatorBytes); }

  std::filesystem::path file(const std::string& name, const Bytes& bytes) {
    writeFile(dir / name, bytes);
    return dir / name;
  }

  // Fills the next free slot as intake does; Size is the file's length now.
  int add(const std::filesystem::path& p, const std::string& title, int32_t flags = 0,
          int32_t follow = 0) {
    const int slot = s.roms.count();
    RomEntry& e = s.roms[slot];
    splitPath(p, e.FileDir, e.FileName);
    e.Title = title;
    e.Size = static_cast<int32_t>(std::max(0LL, fileLength(p)));
    e.Flags = flags;
    e.Follow = follow;
    return slot;
  }

  compilation::BuildRequest request(bool pad = false) const {
    compilation::BuildRequest r;
    r.emulator = emulator;
    r.pad = pad;
    return r;
  }
};

}  // namespace quarvel::test
