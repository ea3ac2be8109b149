#include <gtest/gtest.h>

#include "core/files.h"
#include "core/ini.h"
#include "support/fixtures.h"
#include "support/run_cli.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

class OptionsCommands : public ::testing::Test {
 protected:
  // An empty path means that no desktop tool can be found, since PATH then names a folder the
  // fixture never fills.
  test::CliRun run(std::vector<std::string> args, std::string path = {}) {
    std::vector<std::pair<std::string, std::string>> env = {
        {"QUARVEL_HOME", home.programDir().string()},
        {"XDG_CONFIG_HOME", (home.root() / "config").string()},
        {"XDG_DATA_HOME", home.dataHome().string()}};
    // The desktop's tools are looked up on PATH; tests give stand-ins or none.
    env.emplace_back("PATH", path.empty() ? (home.root() / "no-tools").string() : path);
    return test::runCli(std::move(args), env);
  }
  // Returns the value as the file holds it, with a space mark still the byte FF. The key is put in
  // lower case for the lookup, so callers may pass the usual spelling.
  std::string stored(const std::string& key) const {
    return ReadINI(home.ini(), "options", asciiLower(key));
  }
  test::TempHome home;
};

TEST_F(OptionsCommands, ListShowsEveryOptionQuotedWithTheMarkSpaces) {
  // The byte FF stands for a space at the edge of a value: FF* is listed as " *" and .FF as ". ".
  // The input also has a quote, a backslash and a control byte to be escaped, a key the program
  // does not know, and a second section that must stay out of the listing.
  WriteWholeFile(home.ini(),
                 "[options]\nBuffSize=20\ncEmu=1\ntMark=\xFF*\ntNumSep=.\xFF\n"
                 "tEmu=/my \"emu\"\\run\ntArgu1=a\x01z\nMyOwnKey=kept\n[files]\npnes=/x.gba\n");
  const auto r = run({"options", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Known options come in a fixed order, not that of the file, and those not set show as "". The
  // unknown key follows at the end.
  EXPECT_EQ(r.out,
            "BuffSize=\"20\"\nBankSize=\"\"\ncEmu=\"1\"\ncFlash=\"\"\ncWarn=\"\"\ncMapper=\"\"\n"
            "cAFol=\"\"\ncErrorMSG=\"\"\ncDub=\"\"\ncPal=\"\"\ncGNName=\"\"\ncGNCode=\"\"\n"
            "cPBad=\"\"\ncPad=\"\"\ncNumPreFix=\"\"\ncAlign=\"\"\ncBlankSav=\"\"\ncPreview=\"\"\n"
            "oMark=\"\"\n"
            "tEmu=\"/my \\\"emu\\\"\\\\run\"\ntArgu1=\"a\\x01z\"\ntFlash=\"\"\ntArgu2=\"\"\n"
            "tsize=\"\"\ntNumSep=\". \"\ntMark=\" *\"\nMyOwnKey=\"kept\"\n");
}

TEST_F(OptionsCommands, SetStoresAsTheDialogDoes) {
  struct Case {
    const char* key;  // as typed
    const char* value;
    const char* storedKey;
    const char* stored;
  };
  // Each row goes from what is typed to what is stored. A key matches in any letter case. For
  // tMark and tNumSep, spaces become FF and UTF-8 becomes single bytes, so " (é)" is stored as FF
  // ( E9 ). The space inside the tEmu path stays a plain space, and an empty value is accepted.
  const Case cases[] = {{"cemu", "1", "cEmu", "1"},
                        {"oMark", "0", "oMark", "0"},
                        {"tMark", " (\xC3\xA9)", "tMark", "\xFF(\xE9)"},
                        {"TNUMSEP", " - ", "tNumSep", "\xFF-\xFF"},
                        {"tEmu", "/opt/My Emu/run", "tEmu", "/opt/My Emu/run"},
                        {"tsize", "", "tsize", ""}};
  // The runs share one ini file, so the checks after the loop see the values of all the cases
  // together.
  for (const auto& c : cases) {
    const auto r = run({"options", "set", c.key, c.value});
    EXPECT_EQ(r.status, 0) << c.key << ": " << r.err;
    EXPECT_EQ(stored(c.storedKey), c.stored) << c.key;
  }
  // The key is written as the program spells it, and the list shows the spaces again.
  EXPECT_NE(ReadWholeFile(home.ini()).find("\ncEmu=1\n"), std::string::npos);
  const auto list = run({"options", "list"});
  EXPECT_NE(list.out.find("\ntMark=\" (\xC3\xA9)\"\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\ntNumSep=\" - \"\n"), std::string::npos) << list.out;
}

TEST_F(OptionsCommands, SetRefusesWhatTheDialogCouldNotStore) {
  // Puts something in the file first, so that the comparison at the end would notice a rewrite as
  // well as an added key.
  WriteINI(home.ini(), "options", "cPad", "1");
  const Bytes before = ReadWholeFile(home.ini());
  // BuffSize can be listed but not set, and nope is unknown. cPad refuses "yes" and 2, and oMark
  // refuses 3. The star U+2605 has no single byte to be stored as, U+00FF would be the byte that
  // marks a space, and a line break would split the entry in the ini file.
  const std::vector<std::vector<std::string>> refused = {
      {"options", "set", "BuffSize", "20"},    {"options", "set", "nope", "1"},
      {"options", "set", "cPad", "yes"},       {"options", "set", "cPad", "2"},
      {"options", "set", "oMark", "3"},        {"options", "set", "tMark", "\xE2\x98\x85"},
      {"options", "set", "tMark", "\xC3\xBF"}, {"options", "set", "tArgu1", "two\nlines"}};
  for (const auto& args : refused) {
    const auto r = run(args);
    EXPECT_NE(r.status, 0) << args[2] << "=" << args[3];
    EXPECT_EQ(r.err.rfind("quarvel-cli: ", 0), 0u) << r.err;
  }
  EXPECT_EQ(ReadWholeFile(home.ini()), before);
}

TEST_F(OptionsCommands, AssociateWritesTheFilesAndRunsTheDesktopTools) {
  // Stand-ins for the desktop's tools, recording how they were called.
  const fs::path bin = home.root() / "fake bin", log = home.root() / "calls.log";
  for (const char* tool : {"update-mime-database", "update-desktop-database", "xdg-mime"}) {
    test::writeFile(bin / tool, "#!/bin/sh\nprintf '%s' \"" + std::string(tool) + "\" >> '" +
                                    log.string() +
                                    "'\nfor a in \"$@\"; do printf ' [%s]' \"$a\" >> '" +
                                    log.string() + "'; done\necho >> '" + log.string() + "'\n");
    fs::permissions(bin / tool, fs::perms::owner_all);
  }
  // The space in the folder name is deliberate: the Exec line has to quote the path to keep it one
  // word.
  const fs::path program = home.root() / "My Apps" / "quarvel";
  test::writeFile(program, "");
  const fs::path data = home.dataHome();
  const auto r = run({"associate", "--program", program.string()}, bin.string());
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path entry = data / "applications" / "quarvel-qvr.desktop";
  EXPECT_EQ(r.out, (data / "mime" / "packages" / "quarvel-qvr.xml").string() + "\n" +
                       (data / "icons" / "hicolor" / "scalable" / "apps" / "quarvel.svg").string() +
                       "\n" + entry.string() + "\n");
  EXPECT_EQ(r.err, "File associations set.\n");
  EXPECT_NE(ReadWholeFile(entry).find("\nExec=\"" + program.string() + "\" %f\n"),
            std::string::npos);
  // The order is part of the check: the two databases are updated before xdg-mime makes the entry
  // the default for the type.
  EXPECT_EQ(ReadWholeFile(log),
            "update-mime-database [" + (data / "mime").string() + "]\n" +
                "update-desktop-database [" + (data / "applications").string() + "]\n" +
                "xdg-mime [default] [quarvel-qvr.desktop] [application/x-quarvel-qvr]\n");

  const auto removed = run({"associate", "--remove"}, bin.string());
  ASSERT_EQ(removed.status, 0) << removed.err;
  EXPECT_EQ(removed.err, "File associations removed.\n");
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(fs::exists(data / "mime" / "packages" / "quarvel-qvr.xml"));
}

// Missing tools are not an error: the status stays 0, the files are written, and standard error
// gets one sentence for each tool, telling what will not work yet.
TEST_F(OptionsCommands, AssociateWithoutTheToolsStillWritesAndSaysWhatIsMissing) {
  const fs::path program = home.root() / "quarvel";
  test::writeFile(program, "");
  const auto r = run({"associate", "--program", program.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(home.dataHome() / "applications" / "quarvel-qvr.desktop"));
  EXPECT_EQ(r.err,
            "File associations set.\n"
            "update-mime-database was not found, so the desktop does not know the .qvr file type "
            "yet.\n"
            "update-desktop-database was not found, so the desktop finds the program for .qvr "
            "files only when it next looks.\n"
            "xdg-mime was not found, so Quarvel was not made the default program for .qvr "
            "files.\n");
  // A program that is not there is refused before anything is written.
  const auto missing = run({"associate", "--program", (home.root() / "gone").string()});
  EXPECT_NE(missing.status, 0);
  EXPECT_NE(missing.err.find("no program at "), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace quarvel
