// The blank save beside a built image: whole or absent, never in place of a save.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "build_fixture.h"
#include "support/sync_recorder.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using Outcome = compilation::BuildResult::BlankSave;

class BlankSaveTest : public BuildTest {
 protected:
  fs::path image = dir / "out.gba";
  fs::path sav = dir / "out.sav";
  void SetUp() override {
    BuildTest::SetUp();
    add(file("a.nes", nesRom()), "A");
  }
  compilation::BuildResult build() {
    auto req = request();
    req.blankSav = true;
    ScriptedDialogs ui;
    auto r = compilation::buildImage(s, ui, req, image);
    EXPECT_TRUE(r.written);
    return r;
  }
  // Names in the folder that are neither the inputs nor the outputs.
  std::vector<std::string> leftOver() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (n != "a.nes" && n != "pocketnes.gba" && n != "out.gba" && n != "out.sav" &&
          n != "save.real")
        names.push_back(n);
    }
    return names;
  }
};

TEST_F(BlankSaveTest, WhatStandsAtTheNameDecides) {
  const Bytes blank(65536, '\xFF');
  struct Case {
    const char* what;
    std::function<void()> place;  // what is at the name before the build
    Outcome outcome;
    std::string note;  // after the save file's path
    std::function<void()> expectAfter;
  };
  const Case cases[] = {
      {"nothing", [] {}, Outcome::Made, "", [&] { EXPECT_EQ(ReadWholeFile(sav), blank); }},
      {"an empty file left by an interrupted run", [&] { writeFile(sav, ""); }, Outcome::Made,
       " in place of an empty file", [&] { EXPECT_EQ(ReadWholeFile(sav), blank); }},
      {"a save", [&] { writeFile(sav, "my progress"); }, Outcome::Kept, " that was there",
       [&] { EXPECT_EQ(ReadWholeFile(sav), "my progress"); }},
      {"a folder", [&] { fs::create_directories(sav / "inside"); }, Outcome::Failed,
       " was not made: a folder of that name is there",
       [&] { EXPECT_TRUE(fs::is_directory(sav / "inside")); }},
      {"a named pipe", [&] { ASSERT_EQ(::mkfifo(sav.c_str(), 0600), 0); }, Outcome::Failed,
       " was not made: a named pipe of that name is there", [&] { EXPECT_TRUE(fs::is_fifo(sav)); }},
      {"a link to a save",
       [&] {
         writeFile(dir / "save.real", "linked progress");
         fs::create_symlink("save.real", sav);
       },
       Outcome::Failed, " was not made: a symbolic link of that name is there",
       [&] {
         EXPECT_EQ(fs::read_symlink(sav), "save.real");
         EXPECT_EQ(ReadWholeFile(dir / "save.real"), "linked progress");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(sav);
    fs::remove(dir / "save.real");
    c.place();
    const auto r = build();
    EXPECT_EQ(r.blankSave, c.outcome);
    const std::string verb = c.outcome == Outcome::Made   ? "made the blank save file "
                             : c.outcome == Outcome::Kept ? "kept the save file "
                                                          : "the blank save file ";
    EXPECT_EQ(r.notes, std::vector<std::string>{verb + sav.string() + c.note});
    c.expectAfter();
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
  }
}

// A write that does not reach the device names no file: the next build tries again.
TEST_F(BlankSaveTest, AFailedWriteLeavesNoSaveFileAtAll) {
  struct FailSaves {
    static int sync(int fd) {
      const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd));
      if (p.filename().string().rfind(".out.sav.", 0) == 0) {
        errno = EIO;
        return -1;
      }
      return ::fsync(fd);
    }
  };
  const DeviceSync before = setDeviceSync(FailSaves::sync);
  const auto r = build();
  setDeviceSync(before);
  EXPECT_EQ(r.blankSave, Outcome::Failed);
  EXPECT_EQ(r.notes, std::vector<std::string>{"the blank save file " + sav.string() +
                                              " could not be made: cannot put it on the "
                                              "device: " +
                                              std::strerror(EIO)});
  EXPECT_FALSE(targetExists(sav));
  EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarvel::test
