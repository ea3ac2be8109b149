// Every command that writes a file, against the three ways a user's file went
// missing before: a hidden name, a symbolic link, and a new file's permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/run_cli.h"
#include "support/save_files.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

// A plain struct rather than a gtest fixture class, because the tests loop over the writers and
// each turn needs a fresh home: a file written by one command would otherwise lie in the way of
// the next.
struct Fixture {
  test::TempHome home;
  fs::path in = home.root() / "in";      // inputs
  fs::path out = home.root() / "out";    // where the written files go
  fs::path real = home.root() / "real";  // where links lead
  fs::path rom = in / "game.nes";
  fs::path emulator = in / "pocketnes.gba";
  fs::path project = in / "list.qvr";
  fs::path source = in / "source.sav";
  fs::path raw = in / "splash.raw";
  fs::path image = in / "compilation.gba";
  fs::path xml = in / "nes.hsi";

  // The project and the image are made by the commands themselves, so the ROM and the emulator
  // must be written before those two runs.
  Fixture() {
    fs::create_directories(out);
    fs::create_directories(real);
    test::writeFile(rom, test::nesRom(0, false, 16384, 3));
    test::writeFile(emulator, Bytes(45088, 'E'));
    test::writeFile(source, saveWith(1));
    test::writeFile(raw, Bytes(76800, '\x12'));
    test::writeFile(xml, R"(<?xml version="1.0"?><hashfile><hash crc32="11111111" name="A"/>)"
                         R"(</hashfile>)");
    expectOk(run({"project", "new", "-o", project.string(), rom.string()}));
    expectOk(run({"build", "-e", emulator.string(), "-o", image.string(), rom.string()}));
  }
  // Title and seed both follow the index, so the blocks of one file differ from each other.
  static Bytes saveWith(int blocks) {
    std::vector<Bytes> b;
    for (int i = 0; i < blocks; ++i)
      b.push_back(test::saveBlock({.title = "Game " + std::to_string(i), .seed = uint8_t(i)}));
    return test::saveFile(b);
  }
  test::CliRun run(std::vector<std::string> args) const {
    return test::runCli(std::move(args), {{"QUARVEL_HOME", home.programDir().string()},
                                          {"XDG_CONFIG_HOME", (home.root() / "config").string()}});
  }
  // gtest's ASSERT_ macros return from the enclosing function and cannot be used in a constructor,
  // hence this helper. A failure is recorded and ends the helper alone; the constructor goes on.
  static void expectOk(const test::CliRun& r) { ASSERT_EQ(r.status, 0) << r.err; }
};

// One row for each command under test. A test asks for the target, puts the before bytes there if
// it needs an old file, then runs args on it, adding yes when the replacement is to go through.
struct Writer {
  const char* name;
  // The file the command writes, named `name` where the command lets the user name it.
  std::function<fs::path(const Fixture&, const std::string& name)> target;
  // What the target holds before, in the form the command reads when it reads it.
  std::function<Bytes(const Fixture&)> before;
  std::function<std::vector<std::string>(const Fixture&, const fs::path& target)> args;
  const char* yes;   // the flag that allows replacing, or nullptr: replaced without a question
  bool namedByUser;  // the user can give it a hidden name
  bool editsTarget;  // reads the target and writes it back: it must exist
};

fs::path named(const Fixture& f, const std::string& n) { return f.out / n; }
// For commands that do not need the old content in a form of their own: any bytes will do, as long
// as the command would not write the same.
Bytes sentinel(const Fixture&) { return "the user's own bytes"; }
Bytes projectBytes(const Fixture& f) { return ReadWholeFile(f.project); }
// sav copy and sav delete work on the save already at the target, so it has to be a real one.
Bytes fiveBlocks(const Fixture&) { return Fixture::saveWith(5); }

const Writer kWriters[] = {
    {"project new", named, sentinel,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"project", "new", "-o", t.string(), f.rom.string()};
     },
     "--yes", true, false},
    {"project rename -o", named, sentinel,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"project",   "rename", f.project.string(),
                                       "uppercase", "-o",     t.string()};
     },
     "--yes", true, false},
    {"project rename in place", named, projectBytes,
     [](const Fixture&, const fs::path& t) {
       // Without -o the project itself is edited. Upper-casing has to alter the stored name, since
       // the link test demands that the bytes change.
       return std::vector<std::string>{"project", "rename", t.string(), "uppercase"};
     },
     nullptr, true, true},
    {"sav copy", named, fiveBlocks,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"sav", "copy", f.source.string(), t.string(), "1"};
     },
     "--yes", true, false},
    {"sav delete", named, fiveBlocks,
     [](const Fixture&, const fs::path& t) {
       return std::vector<std::string>{"sav", "delete", t.string(), "1"};
     },
     "--yes", true, true},
    {"build", named, sentinel,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"build", "-e",       f.emulator.string(),
                                       "-o",    t.string(), f.rom.string()};
     },
     "--force", true, false},
    {"splash bmp", named, sentinel,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"splash", "bmp", f.raw.string(), "-o", t.string()};
     },
     "--force", true, false},
    {"split extract", [](const Fixture& f, const std::string&) { return f.out / "game.nes"; },
     sentinel,
     [](const Fixture& f, const fs::path&) {
       // The command is given only a directory and names the file after the ROM's title, so the
       // target has to predict game.nes.
       return std::vector<std::string>{"split", "extract", f.image.string(), "-d", f.out.string()};
     },
     "--yes", false, false},
    {"pogo build", [](const Fixture& f, const std::string&) { return f.out / "game.nes"; },
     sentinel,
     [](const Fixture& f, const fs::path&) {
       return std::vector<std::string>{"pogo", "build", "-d", f.out.string(), f.rom.string()};
     },
     nullptr, false, false},
    {"pogo separate", [](const Fixture& f, const std::string&) { return f.out / "game.nes"; },
     sentinel,
     [](const Fixture& f, const fs::path&) {
       // Both -u and -o lead to the same directory, so game.nes lands at the target whichever of
       // the two receives it.
       return std::vector<std::string>{"pogo",         "separate", f.in.string(), "-u",
                                       f.out.string(), "-o",       f.out.string()};
     },
     nullptr, false, false},
    {"options set", [](const Fixture& f, const std::string&) { return f.home.ini(); },
     [](const Fixture&) { return Bytes("[options]\r\ncWarn=1\r\n"); },
     [](const Fixture&, const fs::path&) {
       // The settings before hold cWarn alone, so setting cPal is sure to change the file.
       return std::vector<std::string>{"options", "set", "cPal", "1"};
     },
     nullptr, false, false},
    {"db import", named, sentinel,
     [](const Fixture& f, const fs::path& t) {
       return std::vector<std::string>{"db", "import", f.xml.string(), "-o", t.string()};
     },
     nullptr, true, false},
};

std::vector<std::string> withYes(std::vector<std::string> args, const Writer& w) {
  if (w.yes) args.emplace_back(w.yes);
  return args;
}

// No hidden ".name.XXXXXX" may stay anywhere the command wrote.
void expectNoTemporaryFiles(const Fixture& f) {
  // This looks for the unfilled pattern as it stands, in the settings directory too. The iterator
  // throws for a missing directory, so all three must exist.
  for (const fs::path& d : {f.out, f.real, f.home.configDir()})
    for (const auto& e : fs::directory_iterator(d))
      EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos);
  for (const fs::path& d : {f.out, f.real})
    for (const auto& e : fs::directory_iterator(d)) {
      const std::string n = e.path().filename().string();
      // A filled-in name starts with a dot and has another seven characters from its end:
      // ".game.nes.aB3xYz" has 16 characters and a dot at index 9. ".hidden.file" has 12 and an
      // 'e' at index 5, so the test's own target is not reported.
      EXPECT_FALSE(n.size() > 7 && n[0] == '.' && n[n.size() - 7] == '.') << "left over: " << n;
    }
}

TEST(Writers, AskBeforeReplacingAHiddenFileAndNoKeepsItsBytes) {
  for (const Writer& w : kWriters) {
    // Without a yes flag there is no question to test, and without a free choice of name there is
    // no hidden file.
    if (!w.yes || !w.namedByUser) continue;
    SCOPED_TRACE(w.name);
    const Fixture f;
    const fs::path target = w.target(f, ".hidden.file");
    const Bytes old = w.before(f);
    test::writeFile(target, old);
    const auto r = f.run(w.args(f, target));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("exists"), std::string::npos) << r.err;
    EXPECT_TRUE(ReadWholeFile(target) == old);  // (not printed: it may be a binary file)
    expectNoTemporaryFiles(f);
  }
}

TEST(Writers, ALinkStaysAndTheFileItLeadsToGetsTheNewBytes) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const Fixture f;
    const fs::path target = w.target(f, "linked.file");
    const fs::path file = f.real / target.filename();
    const Bytes old = w.before(f);
    test::writeFile(file, old);
    // create_symlink fails when something already stands at the path, while removing a missing
    // file is no error.
    fs::remove(target);  // the settings file may be there already
    fs::create_symlink(file, target);
    const auto r = f.run(withYes(w.args(f, target), w));
    EXPECT_EQ(r.status, 0) << r.err;
    // A command that renamed its finished file over the target would leave a plain file here and
    // the old bytes in real.
    EXPECT_TRUE(fs::is_symlink(target) && fs::read_symlink(target) == file);
    EXPECT_TRUE(ReadWholeFile(file) != old);
    EXPECT_GT(fileLength(file), 0);
    expectNoTemporaryFiles(f);
  }
}

TEST(Writers, NewFilesFollowTheUmask) {
  // The mask belongs to the process and is inherited by the commands it starts.
  const mode_t saved = ::umask(077);
  for (const Writer& w : kWriters) {
    if (w.editsTarget) continue;
    SCOPED_TRACE(w.name);
    const Fixture f;  // its inputs are made under the same umask; only the target counts
    const fs::path target = w.target(f, "new.file");
    fs::remove(target);
    const auto r = f.run(withYes(w.args(f, target), w));
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0) << target;
    // 0777 drops the file type bits; the usual 0666 less the mask's 077 leaves 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ::umask(saved);
}

}  // namespace
}  // namespace quarvel
