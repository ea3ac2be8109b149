/*
 * Checks how options travel between the settings file, the dialog's form and the session's cache.
 * loadOptionsForm turns stored text into an OptionCache; saveOptionsForm writes such a form to the
 * file and brings the session's options in line with what was stored. Tick boxes, the mark place,
 * plain text and title text follow different rules on the way, and a failed write must leave the
 * cache alone.
 */
#include "core/options_form.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "core/ini.h"
#include "program/startup.h"
#include "support/fixtures.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;

TEST(OptionsForm, KindsOfTheKeys) {
  // Case does not matter, and the first letter does not settle the kind: tMark is title text while
  // tEmu is plain text, and an unknown key is plain text even when it starts with c.
  const std::pair<const char*, OptionKind> cases[] = {
      {"cEmu", OptionKind::Check},      {"CPAD", OptionKind::Check},
      {"cMapper", OptionKind::Check},   {"oMark", OptionKind::MarkPlace},
      {"tMark", OptionKind::TitleText}, {"tnumsep", OptionKind::TitleText},
      {"tEmu", OptionKind::Text},       {"tsize", OptionKind::Text},
      {"tArgu2", OptionKind::Text},     {"cNotAnOption", OptionKind::Text}};
  for (const auto& [key, kind] : cases) EXPECT_EQ(optionKind(key), kind) << key;
}

TEST(OptionsForm, WriteOrderCoversEveryOptionOnce) {
  auto order = optionWriteOrder();
  auto keys = OptionCache::keys();
  std::sort(order.begin(), order.end());
  std::sort(keys.begin(), keys.end());
  // Comparing sorted lists finds a missing or a doubled key but says nothing about the order
  // itself; the full file text expected after a first save pins that down.
  EXPECT_EQ(order, keys);
}

TEST(OptionsForm, StoredValuesAreReadAsTheDialogShowsThem) {
  test::TempHome home;
  struct Case {
    const char* key;
    const char* stored;  // nullptr: the key is missing
    const char* shown;   // the member as settings text
  };
  // A tick box is on for a non-zero number, so 2 and -1 both show as 1, while yes, an empty value
  // and a missing key show as 0. In title text the byte FF stands for a space, which keeps spaces
  // at the ends from being trimmed away.
  const Case cases[] = {{"cEmu", "1", "1"},
                        {"cWarn", "2", "1"},
                        {"cFlash", "-1", "1"},
                        {"cMapper", "0", "0"},
                        {"cAFol", "yes", "0"},
                        {"cErrorMSG", nullptr, "0"},
                        {"cDub", "", "0"},
                        {"oMark", "0", "0"},
                        {"tEmu", "/opt/my emu/run", "/opt/my emu/run"},
                        {"tsize", "  256 ", "256"},
                        {"tArgu1", "-f $f", "-f $f"},
                        {"tMark", "\xFF*\xFF", " * "},
                        {"tNumSep", ".\xFF", ". "}};
  for (const auto& c : cases)
    if (c.stored) WriteINI(home.ini(), "options", c.key, c.stored);
  const OptionCache form = loadOptionsForm(home.ini());
  for (const auto& c : cases) EXPECT_EQ(*form.get(c.key), c.shown) << c.key;
}

TEST(OptionsForm, MarkPlaceMissingOrUnknownIsAfterTheTitle) {
  test::TempHome home;
  // The numbers 3 and -1 lie outside 0 to 2 and fall back to 1, as does an empty value. The text x
  // counts as 0, which is a valid place, so it does not fall back.
  for (const auto& [stored, place] : std::initializer_list<std::pair<const char*, int>>{
           {"", 1}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 1}, {"-1", 1}, {"x", 0}}) {
    WriteINI(home.ini(), "options", "oMark", stored);
    EXPECT_EQ(loadOptionsForm(home.ini()).oMark, place) << stored;
  }
}

TEST(OptionsForm, DoneOnAFreshSystemWritesEveryKeyInOrder) {
  test::TempHome home;
  Session s = home.session();
  readOptions(s);  // startup writes the two mark texts
  const OptionCache form = loadOptionsForm(home.ini());
  EXPECT_EQ(form.tMark, " *");
  EXPECT_EQ(form.tNumSep, ". ");
  saveOptionsForm(s, form);
  // The two mark texts keep the lines they had before the save, and the other keys follow in write
  // order. oMark is 1 because it was missing when the form was loaded.
  EXPECT_EQ(ReadWholeFile(home.ini()),
            "[options]\ntMark=\xFF*\ntNumSep=.\xFF\n"
            "cEmu=0\ncPal=0\ntEmu=\ntsize=\ncWarn=0\ntFlash=\ncFlash=0\ntArgu1=\ntArgu2=\n"
            "cMapper=0\ncAFol=0\ncErrorMSG=0\ncDub=0\ncGNName=0\ncGNCode=0\ncNumPreFix=0\n"
            "cPBad=0\ncPad=0\noMark=1\ncAlign=0\ncBlankSav=0\ncPreview=0\n");
}

TEST(OptionsForm, SavingRefreshesTheCacheWithPlainSpaces) {
  test::TempHome home;
  Session s = home.session();
  // The form has a MapperList of its own, left unset here; copying the whole form over the
  // session's options would lose this value.
  s.options.MapperList = "0,1,2,3";
  OptionCache form;
  form.cPal = 1;
  form.cPad = 7;  // any ticked box is stored as 1
  // Saving turns 5 into 2, whereas loading a stored 3 gives 1: the two directions treat a place
  // out of range differently.
  form.oMark = 5;
  form.tMark = " [s]";
  form.tNumSep = " - ";
  form.tEmu = "/usr/games/emu";
  saveOptionsForm(s, form);
  EXPECT_EQ(ReadINI(home.ini(), "options", "tmark"), "\xFF[s]");
  EXPECT_EQ(ReadINI(home.ini(), "options", "tnumsep"), "\xFF-\xFF");
  EXPECT_EQ(ReadINI(home.ini(), "options", "cpad"), "1");
  EXPECT_EQ(ReadINI(home.ini(), "options", "omark"), "2");
  EXPECT_EQ(s.options.tMark, " [s]");
  EXPECT_EQ(s.options.tNumSep, " - ");
  EXPECT_EQ(s.options.cPal, 1);
  EXPECT_EQ(s.options.cPad, 1);
  EXPECT_EQ(s.options.oMark, 2);
  EXPECT_EQ(s.options.tEmu, "/usr/games/emu");
  EXPECT_EQ(s.options.MapperList, "0,1,2,3");
  // Reading it back gives what was saved.
  const OptionCache again = loadOptionsForm(home.ini());
  // Compared with the session's options and not with the form, which still holds the 7 and the 5
  // that were stored as 1 and 2.
  for (const auto& key : OptionCache::keys())
    EXPECT_EQ(*again.get(key), *s.options.get(key)) << key;
}

TEST(OptionsForm, OtherSectionsAndKeysStay) {
  test::TempHome home;
  WriteWholeFile(home.ini(), "[files]\npnes=/x.gba\n[options]\nBuffSize=20\ncEmu=1\n");
  Session s = home.session();
  // A default form still writes its zeros, so cEmu goes from 1 to 0, while BuffSize is no key of
  // the form and keeps its value.
  saveOptionsForm(s, OptionCache{});
  EXPECT_EQ(ReadINI(home.ini(), "files", "pnes"), "/x.gba");
  EXPECT_EQ(ReadINI(home.ini(), "options", "buffsize"), "20");
  EXPECT_EQ(ReadINI(home.ini(), "options", "cemu"), "0");
}

TEST(OptionsForm, AFailedWriteChangesNeitherFileNorCache) {
  test::TempHome home;
  Session s = home.session();
  s.options.cDub = 1;
  // The settings file cannot be replaced when its name is taken by a folder.
  fs::create_directories(home.ini() / "taken");
  OptionCache form;
  // Differs from the cached 1, so a cache updated before the write had succeeded would show up
  // below.
  form.cDub = 0;
  EXPECT_THROW(saveOptionsForm(s, form), FileError);
  EXPECT_EQ(s.options.cDub, 1);
  EXPECT_TRUE(fs::is_directory(home.ini()));
}

}  // namespace
}  // namespace quarvel
