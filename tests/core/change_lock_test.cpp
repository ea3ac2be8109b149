#include "core/change_lock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/crc_cache.h"
#include "core/ini.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ChangeLock, AnotherHolderWaitsAndThenGivesUpNamingTheFile) {
  test::TempHome home;
  const fs::path ini = home.ini();
  const ChangeLock held(ini);
  const ChangeLock again(ini);  // the same thread may take it again (a save of two keys)
  std::string what;
  std::thread other([&] {
    try {
      const ChangeLock second(ini, 50ms);
      what = "locked";
    } catch (const FileBusy& e) {
      what = e.what();
    }
  });
  other.join();
  EXPECT_EQ(what, ini.string() + ": another program is writing it; try again when it is done");
}

// Two threads change one settings file a hundred times each: the lock holds from the
// read to the rename that replaces the file, so no change is lost.
TEST(ChangeLock, NoChangeIsLostWhileTheFileIsReplacedUnderIt) {
  test::TempHome home;
  const fs::path ini = home.ini();
  auto writer = [&](const char* prefix) {
    for (int i = 0; i < 100; ++i)
      WriteINIChecked(ini, "options", prefix + std::to_string(i), std::to_string(i));
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  int missing = 0;
  for (int i = 0; i < 100; ++i)
    for (const char* prefix : {"a", "b"})
      missing += ReadINI(ini, "options", prefix + std::to_string(i)) != std::to_string(i);
  EXPECT_EQ(missing, 0);
}

// The cache is only a shortcut: a busy file keeps the lines for the next flush.
TEST(ChangeLock, ABusyCrcCacheKeepsItsLinesForTheNextFlush) {
  test::TempHome home;
  const fs::path file = home.programDir() / "crc32cache.ini";
  CrcCache cache(file);
  cache.store("/roms", "a.nes", "0123ABCD");
  bool flushed = true;
  {
    const ChangeLock held(file);
    std::thread other([&] { flushed = cache.flush(); });
    other.join();
  }
  EXPECT_FALSE(flushed);
  EXPECT_TRUE(cache.pending());
  EXPECT_TRUE(cache.flush());
  EXPECT_EQ(ReadINI(file, "/roms", "a.nes"), "0123ABCD");
}

}  // namespace
}  // namespace quarvel
