// Two programs changing one file at once: each command that reads a file, changes it
// and writes it back holds a lock from the read to the write, so neither change is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "core/change_lock.h"
#include "core/files.h"
#include "core/ini.h"
#include "romlist/project.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/save_files.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// Pairs per kind; bench/concurrent_writers.sh asks for more through the environment.
int pairCount() {
  // An unset variable and text that atoi reads as 0 or less, such as "abc" or "-3", all give 25
  // pairs, so a bad setting never turns the test into an empty loop.
  const char* n = std::getenv("QUARVEL_WRITER_PAIRS");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 25;
}

// One home and its paths serve all pairs of a kind; reset rewrites the contents between pairs. The
// order of the members matters: dir is built from home, and the files from dir, so home has to
// stay first.
struct Fixture {
  test::TempHome home;
  fs::path dir = home.root() / "work";
  fs::path rom = dir / "game.nes";
  fs::path project = dir / "list.qvr";
  fs::path dest = dir / "dest.sav";
  fs::path first = dir / "first.sav";
  fs::path second = dir / "second.sav";
};

// One row of the table: a command that rewrites a shared file. The flag second picks the writer,
// and args and changed must read it the same way, or the check looks for the other writer's
// change.
struct Kind {
  const char* name;
  std::function<void(Fixture&)> reset;  // the file as each pair finds it
  std::function<std::vector<std::string>(const Fixture&, bool second)> args;
  std::function<bool(const Fixture&, bool second)> changed;  // this writer's change is there
};

bool holds(const fs::path& file, std::string_view text) {
  return ReadWholeFile(file).find(text) != std::string::npos;
}

const Kind kKinds[] = {
    {"options set", [](Fixture& f) { test::writeFile(f.home.ini(), "[options]\r\ncEmu=0\r\n"); },
     [](const Fixture&, bool second) {
       // The writers set different keys of one section, so a write based on a stale read shows up
       // as a missing key rather than as a harmless overwrite.
       return std::vector<std::string>{"options", "set", second ? "cWarn" : "cPal", "1"};
     },
     [](const Fixture& f, bool second) {
       return ReadINI(f.home.ini(), "options", second ? "cwarn" : "cpal") == "1";
     }},
    {"codes add",
     [](Fixture& f) {
       test::writeFile(f.rom, test::nesRom(0, false, 16384, 4));
       // This is the file both runs rewrite; the ROM is the input they share.
       test::writeFile(f.home.programDir() / "neshacks.txt", "// Other (U)\r\n");
     },
     [](const Fixture& f, bool second) {
       return std::vector<std::string>{"codes",
                                       "add",
                                       second ? "GOSSIP" : "SXIOPO",
                                       "--rom",
                                       f.rom.string(),
                                       "--description",
                                       second ? "Second change" : "First change"};
     },
     [](const Fixture& f, bool second) {
       return holds(f.home.programDir() / "neshacks.txt",
                    second ? "Second change" : "First change");
     }},
    {"sav copy",
     [](Fixture& f) {
       test::writeFile(f.first, test::saveFile({test::saveBlock({.title = "FirstGame"})}));
       test::writeFile(f.second, test::saveFile({test::saveBlock({.title = "SecondGame"})}));
       // The destination starts with a save of its own. The check below wants it as well as the
       // new one, so a copy that drops the old contents counts as a loss too.
       test::writeFile(f.dest, test::saveFile({test::saveBlock({.title = "Kept", .size = 60})}));
     },
     [](const Fixture& f, bool second) {
       return std::vector<std::string>{
           "sav", "copy", (second ? f.second : f.first).string(), f.dest.string(), "1", "--yes"};
     },
     [](const Fixture& f, bool second) {
       return holds(f.dest, second ? "SecondGame" : "FirstGame") && holds(f.dest, "Kept");
     }},
    {"project rename",
     [](Fixture& f) {
       Session s = f.home.session();
       for (const char* title : {"Alpha", "Beta"}) {
         // Indexing at count() appends an entry, so Alpha becomes entry 0 and Beta entry 1, the
         // places that changed looks at later.
         RomEntry& e = s.roms[s.roms.count()];
         splitPath(f.dir / (std::string(title) + ".nes"), e.FileDir, e.FileName);
         e.Title = title;
         e.Size = 16400;
       }
       romlist::SaveProject(s, f.project);
     },
     [](const Fixture& f, bool second) {
       return std::vector<std::string>{"project",
                                       "rename",
                                       f.project.string(),
                                       "replace",
                                       second ? "Beta" : "Alpha",
                                       second ? "Delta" : "Gamma"};
     },
     [](const Fixture& f, bool second) {
       Session s = f.home.session();
       romlist::LoadProject(s, f.project);
       // The count is tested first, so a project that lost an entry is reported as a lost change
       // and the index stays in range.
       return s.roms.count() == 2 &&
              s.roms[second ? 1 : 0].Title.trimmed() == (second ? "Delta" : "Gamma");
     }},
};

TEST(ConcurrentWriters, NoChangeIsLostWhenTwoProgramsWriteOneFile) {
  const int pairs = pairCount();
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    Fixture f;
    fs::create_directories(f.dir);
    int lost = 0;
    for (int i = 0; i < pairs; ++i) {
      // Without a fresh file, the changes of the pair before would still be there and would hide a
      // loss in this one.
      k.reset(f);
      test::CliRun a, b;
      // The thread writes b and this thread writes a; b is not read until after the join, so the
      // two results need no lock.
      std::thread other([&] { b = test::runCli(k.args(f, true)); });
      a = test::runCli(k.args(f, false));
      // The join comes before the ASSERTs because they return from the test on failure, and
      // destroying a thread that is still joinable ends the whole process.
      other.join();
      ASSERT_EQ(a.status, 0) << a.err;
      ASSERT_EQ(b.status, 0) << b.err;
      // Losses are counted instead of ending the loop, so the line printed below tells how often
      // the race was lost among the pairs.
      if (!k.changed(f, false) || !k.changed(f, true)) ++lost;
    }
    std::cout << k.name << ": " << lost << " of " << pairs << " pairs lost a change\n";
    EXPECT_EQ(lost, 0);
  }
}

// A writer that finds the lock held longer than it waits stops, names the file and
// changes nothing; one that finds it held briefly waits and then writes.
TEST(ConcurrentWriters, ASecondWriterWaitsAndThenStopsWithAMessage) {
  Fixture f;
  test::writeFile(f.home.ini(), "[options]\r\ncEmu=0\r\n");
  {
    // The lock lives to the end of this block. runCli comes back while it is still held, so the
    // command has to give up by itself.
    const ChangeLock held(f.home.ini());
    const auto r = test::runCli({"options", "set", "cPal", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quarvel-cli: " + f.home.ini().string() +
                         ": another program is writing it; try again when it is done\n");
  }
  EXPECT_EQ(ReadWholeFile(f.home.ini()), "[options]\r\ncEmu=0\r\n");

  test::CliRun r;
  // Kept behind a pointer so that it can be released in the middle of the test, while the writer
  // is still running.
  auto held = std::make_unique<ChangeLock>(f.home.ini());
  std::thread writer([&] { r = test::runCli({"options", "set", "cPal", "1"}); });
  // Gives the command time to start and reach the lock; one that ignored the lock would probably
  // have written by now, and the next check would see it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadWholeFile(f.home.ini()), "[options]\r\ncEmu=0\r\n");  // it waits
  // The release has to come before the join. The other way round, this thread would hold the lock
  // until the writer gave up, and the status below would be 1.
  held.reset();
  writer.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadINI(f.home.ini(), "options", "cpal"), "1");
}

}  // namespace
}  // namespace quarvel
