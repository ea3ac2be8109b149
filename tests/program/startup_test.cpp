/*
 * Runs the program's start in a temporary home and checks what it leaves in the session, in the
 * settings file and on the screen. A test first writes the settings or files it needs, then calls
 * runStartup with scripted dialogs, which collect the messages, and a front end that records the
 * window steps. The expected values cover a first start, stored settings, bad values, a step that
 * throws and files that are too large. OptionCache is also tried by itself, without a start.
 */
#include "program/startup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/files.h"
#include "core/ini.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel {
namespace {

// Records the window-side steps in the order they are asked for.
struct RecordingFrontEnd : StartupFrontEnd {
  std::vector<std::string> calls;
  std::vector<std::string> loadingTexts;
  // Not empty at first, so a call with an empty path can be told from no call at all.
  std::string emulator = "<not asked>";
  std::string project;
  void hideMenus() override { calls.push_back("hideMenus"); }
  void showLoading() override { calls.push_back("showLoading"); }
  void appendVersionToCaption() override { calls.push_back("caption"); }
  // Kept apart from the calls, so the order of the steps can be compared without the texts in
  // between.
  void setLoadingText(const std::string& t) override { loadingTexts.push_back(t); }
  void showHackGames() override { calls.push_back("hacks"); }
  void fillSaveSlots() override { calls.push_back("saveSlots"); }
  void restoreEmulator(const std::string& p) override {
    calls.push_back("emulator");
    emulator = p;
  }
  void restoreBrowser(const std::string&, const std::string&) override {
    calls.push_back("browser");
  }
  void refreshBrowser() override { calls.push_back("refreshBrowser"); }
  void loadCommandLineProject(const std::string& p) override {
    calls.push_back("project");
    project = p;
  }
  void closeLoading() override { calls.push_back("closeLoading"); }
};

TEST(Startup, FirstStartUsesDefaultsWritesMarksAndReportsOnlyTheMissingHacks) {
  test::TempHome home;
  Session s(home.paths(), 7);
  test::ScriptedDialogs ui;
  RecordingFrontEnd fe;
  runStartup(s, ui, fe, "");

  EXPECT_EQ(s.roms.slotCount(), 501);
  EXPECT_EQ(s.BankSize, 32768);
  EXPECT_EQ(s.BadNameChars, "\\/:*?\"<>|");
  EXPECT_EQ(s.ScriptPath, (home.programDir() / "DFScript.txt").string());
  // Entry 1 of the usual reflected CRC-32 table (polynomial 0xEDB88320), which shows that the
  // start has filled the table.
  EXPECT_EQ(s.crcTable[1], 0x77073096u);
  EXPECT_EQ(s.options.oMark, 1);
  EXPECT_EQ(s.options.tMark, "\xFF*");
  EXPECT_EQ(s.options.tNumSep, ".\xFF");
  // The default marks go into the settings file as well as the session, and the byte FF must come
  // back from it unchanged.
  EXPECT_EQ(ReadINI(home.ini(), "options", "tmark"), "\xFF*");
  EXPECT_EQ(ReadINI(home.ini(), "options", "tnumsep"), ".\xFF");
  // Without a hacks file the list still holds one entry, "No Codes".
  ASSERT_EQ(s.hackGames.size(), 1u);
  EXPECT_EQ(s.hackGames[0].Name, "No Codes");

  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0], "Hacks file not found. It should be '" +
                                  (home.programDir() / "neshacks.txt").string() + "'");
  EXPECT_EQ(fe.emulator, "");  // asked with an empty stored path: the chooser runs
  EXPECT_EQ(fe.loadingTexts,
            (std::vector<std::string>{"Loading... Generating crc32 table.", "Loading... BigList.",
                                      "Loading... NES Hacks.", "Loading... Default Values."}));
  // The whole sequence is compared, so a step added to the start or moved within it must be
  // changed here too. "project" is absent because the command line is empty.
  EXPECT_EQ(fe.calls,
            (std::vector<std::string>{"hideMenus", "showLoading", "caption", "hacks", "saveSlots",
                                      "emulator", "browser", "refreshBrowser", "closeLoading"}));
}

TEST(Startup, StoredSettingsAreRestored) {
  test::TempHome home;
  const auto ini = home.ini();
  WriteINI(ini, "options", "BuffSize", "3");
  WriteINI(ini, "options", "BankSize", "65536");
  WriteINI(ini, "options", "cErrorMSG", "1");
  WriteINI(ini, "options", "cGNName", "1");
  WriteINI(ini, "options", "oMark", "2");
  WriteINI(ini, "options", "tsize", "256");
  WriteINI(ini, "options", "cAlign", "1");
  WriteINI(ini, "options", "cBlankSav", "1");
  WriteINI(ini, "files", "pnes", "/emu/pocketnes.gba");
  Session s(home.paths());
  test::ScriptedDialogs ui;
  RecordingFrontEnd fe;
  runStartup(s, ui, fe, "/p/my project.qvr");

  EXPECT_TRUE(ui.messages().empty());  // cErrorMSG silences the hacks message
  // The slot count is one more than the stored BuffSize: 3 gives 4.
  EXPECT_EQ(s.roms.slotCount(), 4);
  EXPECT_EQ(s.BankSize, 65536);
  EXPECT_EQ(s.options.cGNName, 1);
  EXPECT_EQ(s.options.oMark, 2);
  EXPECT_EQ(s.options.tsize, "256");
  EXPECT_EQ(s.options.cAlign, 1);
  EXPECT_EQ(s.options.cBlankSav, 1);
  EXPECT_EQ(fe.emulator, "/emu/pocketnes.gba");
  EXPECT_EQ(fe.project, "/p/my project.qvr");
}

TEST(Startup, InvalidSizesShowTheRecoveryMessageAndUseDefaults) {
  // A size must be a whole positive number with nothing after it: "12x" is refused, not read as
  // 12.
  for (const char* bad : {"abc", "0", "-5", "12x"}) {
    test::TempHome home;
    WriteINI(home.ini(), "options", "BuffSize", bad);
    WriteINI(home.ini(), "options", "BankSize", bad);
    WriteINI(home.ini(), "options", "cErrorMSG", "1");
    Session s(home.paths(), 7);
    test::ScriptedDialogs ui;
    RecordingFrontEnd fe;
    runStartup(s, ui, fe, "");
    EXPECT_EQ(s.roms.slotCount(), 501) << bad;
    EXPECT_EQ(s.BankSize, 32768) << bad;
    // One message for each bad size, BuffSize and BankSize. The hacks message would be a third if
    // cErrorMSG did not silence it.
    EXPECT_EQ(ui.messages(), std::vector<std::string>(2, kRecoveryMessage)) << bad;
    EXPECT_EQ(fe.calls.back(), "closeLoading");
  }
}

TEST(Startup, AFailingStepShowsTheRecoveryMessageAndLoadingGoesOn) {
  struct Throwing : RecordingFrontEnd {
    // Throws before anything is recorded. runStartup has to catch this itself, or the loading
    // window would stay open and the later options unread.
    void restoreEmulator(const std::string&) override { throw std::runtime_error("boom"); }
  };
  test::TempHome home;
  WriteINI(home.ini(), "options", "cErrorMSG", "1");
  WriteINI(home.ini(), "options", "cDub", "1");
  Session s(home.paths());
  test::ScriptedDialogs ui;
  Throwing fe;
  runStartup(s, ui, fe, "");
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kRecoveryMessage});
  EXPECT_EQ(s.options.cDub, 1);  // the steps after the failure ran
  EXPECT_EQ(fe.calls.back(), "closeLoading");
}

TEST(OptionCache, MissingOptionsCountAsOffAndOverridesAreChecked) {
  OptionCache o;
  // An empty value stands for a missing option: it turns cDub off but gives oMark its default of
  // 1, so the fallback differs by option.
  o.set("cDub", "");
  o.set("oMark", "");
  EXPECT_EQ(o.cDub, 0);
  EXPECT_EQ(o.oMark, 1);
  // Names are matched without regard to case, so "CPAD" sets cPad. The result tells whether the
  // name is known.
  EXPECT_TRUE(o.set("CPAD", "1"));
  EXPECT_EQ(o.cPad, 1);
  EXPECT_TRUE(o.set("tsize", "128"));
  EXPECT_EQ(o.get("tsize"), "128");
  EXPECT_FALSE(o.set("nosuch", "1"));
  EXPECT_EQ(o.get("nosuch"), std::nullopt);
}

}  // namespace
}  // namespace quarvel

namespace quarvel {
namespace {

TEST(Startup, FilesBeyondTheirLimitsAreNamedOnceAndTheStartGoesOn) {
  test::TempHome home;
  Session s(home.paths(), 7);
  const struct {
    std::filesystem::path file;
    ReadLimit limit;
  } big[] = {{home.ini(), kSettingsLimit},
             {home.programDir() / "crc32cache.ini", kCrcCacheLimit},
             {home.programDir() / "BigList.txt", kDatabaseLimit},
             {home.programDir() / "neshacks.txt", kHacksLimit}};
  for (const auto& b : big) {
    std::filesystem::create_directories(b.file.parent_path());
    test::writeFile(b.file, "");
    // Growing the empty file gives the smallest size over the limit, one byte more, without having
    // to write that much data.
    std::filesystem::resize_file(b.file, b.limit.bytes + 1);
  }
  test::ScriptedDialogs ui;
  RecordingFrontEnd fe;
  runStartup(s, ui, fe, "");
  for (const auto& b : big) {
    const std::string expected = b.file.string() + ": " + tooLargeReason(b.limit) +
                                 ". It is left as it is; the program goes on without it.";
    // Exactly one message per file, however many times the start turns to it for a value.
    EXPECT_EQ(std::count(ui.messages().begin(), ui.messages().end(), expected), 1) << expected;
    EXPECT_EQ(std::filesystem::file_size(b.file), b.limit.bytes + 1);  // never replaced
  }
  // The oversized hacks file is reported as too large and not also as missing, and the unread
  // sizes fall back to their defaults without the recovery message.
  EXPECT_EQ(ui.messages().size(), 4u);  // nothing else went wrong: defaults in their place
  EXPECT_EQ(s.roms.slotCount(), 501);
  EXPECT_TRUE(s.bigList.empty());
  EXPECT_EQ(fe.calls.back(), "closeLoading");
}

}  // namespace
}  // namespace quarvel
