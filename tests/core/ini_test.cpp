#include "core/ini.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "core/files.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

TEST(Ini, KeysAndSectionsMatchWithoutCaseAndWritesKeepOtherLines) {
  test::TempHome home;
  const fs::path ini = home.root() / "sub" / "Quarvel.ini";
  EXPECT_EQ(ReadINI(ini, "options", "buffsize"), "");  // missing file reads empty

  WriteINI(ini, "options", "BuffSize", "300");
  WriteINI(ini, "Files", "pnes", "/x/pocketnes.gba");
  WriteINI(ini, "OPTIONS", "cDub", "1");
  WriteINI(ini, "options", "buffsize", "400");  // replaces, keeping the stored spelling

  EXPECT_EQ(ReadINI(ini, "options", "BUFFSIZE"), "400");
  EXPECT_EQ(ReadINI(ini, "files", "PNES"), "/x/pocketnes.gba");
  EXPECT_EQ(ReadINI(ini, "options", "cdub"), "1");
  EXPECT_EQ(ReadINI(ini, "options", "missing"), "");
  EXPECT_EQ(ReadINI(ini, "nosuch", "pnes"), "");
  EXPECT_EQ(ReadWholeFile(ini),
            "[options]\nBuffSize=400\ncDub=1\n[Files]\npnes=/x/pocketnes.gba\n");
}

// Writing the value a key holds already leaves the file as it is, not even
// replaced; any other value replaces it.
TEST(Ini, ManyValuesSetAtOnceGoWhereEachSetAloneWouldPutThem) {
  const struct {
    const char* text;
    std::vector<IniValue> values;
    const char* written;
  } cases[] = {
      // New keys after a section's last key, before the blank line; sections interleaved.
      {"[a]\nx=1\n\n[b]\ny=2\n",
       {{"a", "new", "1"}, {"b", "y", "3"}, {"a", "other", "2"}},
       "[a]\nx=1\nnew=1\nother=2\n\n[b]\ny=3\n"},
      // Missing sections are added in the order first named; a key set twice
      // (in another case) keeps its first spelling and its last value.
      {"",
       {{"d", "k", "1"}, {"D", "K", "2"}, {"e", "k", "3"}, {"d", "j", "4"}},
       "[d]\nk=2\nj=4\n[e]\nk=3\n"},
      // The first section and the first key of a name are the ones written; a
      // value is one line.
      {"; comment\n[A]\nX = 1\nx=shadowed\n\n\n[b]\n[a]\nz=in the second a\n",
       {{"a", "X", "new\r\nline"}, {"A", "x", "again"}, {"a", "q", "1"}, {"b", "n", "2"}},
       "; comment\n[A]\nX =again\nx=shadowed\nq=1\n\n\n[b]\nn=2\n[a]\nz=in the second a\n"},
  };
  for (const auto& c : cases) {
    IniDocument atOnce(c.text);
    atOnce.setAll(c.values);
    EXPECT_EQ(atOnce.serialize(), c.written) << c.text;
    IniDocument oneByOne(c.text);
    for (const IniValue& v : c.values) oneByOne.set(v.section, v.key, v.value);
    EXPECT_EQ(oneByOne.serialize(), c.written) << c.text;
  }
}

TEST(Ini, AValueStoredAlreadyIsNotWrittenAgain) {
  test::TempHome home;
  const fs::path ini = home.root() / "Quarvel.ini";
  WriteINI(ini, "files", "path", "/roms");
  const auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(ini.c_str(), &st), 0);
    return st.st_ino;
  };
  const auto first = inode();
  WriteINI(ini, "Files", "PATH", "/roms");
  EXPECT_EQ(inode(), first);
  WriteINI(ini, "files", "path", "/games");
  EXPECT_NE(inode(), first);
  EXPECT_EQ(ReadWholeFile(ini), "[files]\npath=/games\n");
}

TEST(Ini, ValuesAreTrimmedCutAt749AndKeepCode255) {
  test::TempHome home;
  const fs::path ini = home.ini();
  WriteINI(ini, "options", "long", std::string(800, 'x'));
  EXPECT_EQ(ReadINI(ini, "options", "long").size(), 749u);

  WriteINI(ini, "options", "tMark", encodeSpaces(" *"));
  const std::string mark = ReadINI(ini, "options", "tmark");
  EXPECT_EQ(mark, "\xFF*");
  EXPECT_EQ(decodeSpaces(mark), " *");

  WriteINI(ini, "options", "plain", " *  ");
  EXPECT_EQ(ReadINI(ini, "options", "plain"), "*");
}

TEST(Ini, ReadsHandEditedFiles) {
  test::TempHome home;
  const fs::path ini = home.ini();
  test::writeFile(
      ini,
      "; comment\r\n[ Options ]\r\n  BuffSize =  42 \r\n\r\n[/roms/[Hacks]]\r\nGame=0A1B2C3D\r\n");
  EXPECT_EQ(ReadINI(ini, "options", "buffsize"), "42");
  EXPECT_EQ(ReadINI(ini, "/roms/[hacks]", "game"), "0A1B2C3D");
  WriteINI(ini, "/roms/[Hacks]", "other", "1");
  EXPECT_EQ(ReadINI(ini, "/roms/[Hacks]", "game"), "0A1B2C3D");
  EXPECT_EQ(ReadINI(ini, "/roms/[Hacks]", "other"), "1");
}

// Keys are read one at a time; whatever changes the file in between is seen at the
// next read, however the file was changed.
TEST(Ini, EveryReadSeesTheFileAsItIsNow) {
  test::TempHome home;
  const fs::path ini = home.root() / "Quarvel.ini";
  auto writeInPlace = [&](const std::string& text) {
    FILE* f = std::fopen(ini.c_str(), "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
  };
  test::writeFile(ini, "[options]\ncPad=1\n");
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "1");
  WriteINI(ini, "options", "cPad", "2");  // replaced through a temporary file
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "2");
  test::writeFile(ini, "[options]\ncPad=3 \n");  // rewritten in place, another length
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "3");
  // The same length in place: only the modification time tells.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
  writeInPlace("[options]\ncPad=4 \n");
  ASSERT_EQ(utimensat(AT_FDCWD, ini.c_str(), later, 0), 0);
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "4");
  fs::remove(ini);
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "");
  test::writeFile(ini, "[options]\ncPad=5\n");
  EXPECT_EQ(ReadINI(ini, "options", "cPad"), "5");
}

TEST(Ini, FailedWriteIsSilentAndLeavesNoTemporaryFile) {
  test::TempHome home;
  // A folder where the settings file should be: the replace cannot succeed, whoever runs.
  const fs::path ini = home.root() / "Quarvel.ini";
  fs::create_directories(ini / "blocker");
  EXPECT_THROW(WriteINIChecked(ini, "options", "a", "2"), FileError);
  EXPECT_NO_THROW(WriteINI(ini, "options", "a", "3"));
  EXPECT_TRUE(fs::is_directory(ini / "blocker"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home.root()), fs::directory_iterator()), 3);
}

// A write that fails, whatever the cause, leaves the old file: a folder the user
// cannot write into (only without rights that pass over permissions), and a file
// size limit (for every user, root included).
TEST(Ini, FailedWriteLeavesTheOldFile) {
  test::TempHome home;
  const fs::path dir = home.root() / "settings";
  fs::create_directories(dir);
  const fs::path ini = dir / "Quarvel.ini";
  WriteINI(ini, "options", "a", "1");
  const Bytes before = ReadWholeFile(ini);

  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(dir.c_str(), W_OK) != 0) {
    EXPECT_THROW(WriteINIChecked(ini, "options", "a", "2"), FileError);
    EXPECT_EQ(ReadWholeFile(ini), before);
  }
  fs::permissions(dir, fs::perms::owner_all);

  // Under a limit of 8 bytes per file the new file cannot be written whole.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    WriteINIChecked(ini, "options", "a", "a longer value than the limit lets through");
  } catch (const FileError&) {
    threw = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(threw);
  EXPECT_EQ(ReadWholeFile(ini), before);
  EXPECT_EQ(ReadINI(ini, "options", "a"), "1");
}

TEST(Files, FileExistsRules) {
  test::TempHome home;
  const fs::path d = home.root() / "f";
  test::writeFile(d / "game.nes", "x");
  test::writeFile(d / ".hidden.nes", "x");
  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(FileExists(d), 0);
  EXPECT_EQ(FileExists(d / "game.nes"), 1);
  EXPECT_EQ(FileExists(d / "other.nes"), 0);
  EXPECT_EQ(FileExists(d / ".hidden.nes"), 0);
  EXPECT_EQ(FileExists(d / "*.nes"), 1);
  EXPECT_EQ(FileExists(d / "*.zip"), 0);
}

TEST(Files, WholeFilesKeepEveryByteAndMissingFilesAreNotCreated) {
  test::TempHome home;
  const fs::path p = home.root() / "pic.raw";
  Bytes all(76800, '\0');
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i % 256);
  WriteWholeFile(p, all);
  EXPECT_EQ(ReadWholeFile(p), all);

  const fs::path missing = home.root() / "missing.bin";
  EXPECT_EQ(ReadWholeFile(missing), "");
  EXPECT_FALSE(fs::exists(missing));
}

TEST(Files, AtomicWriterLeavesTargetUntilCommit) {
  test::TempHome home;
  const fs::path p = home.root() / "out.gba";
  test::writeFile(p, "old");
  {
    AtomicFileWriter w(p);
    w.write("new content");
    EXPECT_EQ(ReadWholeFile(p), "old");
  }  // not committed
  EXPECT_EQ(ReadWholeFile(p), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(home.root()), fs::directory_iterator()),
            3);  // program, config, out.gba

  AtomicFileWriter w(p);
  w.write("new");
  w.commit();
  EXPECT_EQ(ReadWholeFile(p), "new");
}

}  // namespace
}  // namespace quarvel
