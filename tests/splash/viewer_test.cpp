// The RAW viewer's commands: opening RAW files and saving bitmaps.
#include "splash/viewer.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "splash/bmp.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::splash {
namespace {
namespace fs = std::filesystem;
using test::Answer;

class Viewer : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "raw";
  test::ScriptedDialogs ui;
  std::vector<std::string> status;
  // Writes to the same list as the "(shown)" mark in open, so one comparison checks the order of
  // status texts and drawing.
  ViewerStatus onStatus = [this](const std::string& s) { status.push_back(s); };

  // Puts the bytes on disk and queues that file before opening, since the viewer checks a file
  // that really exists.
  std::optional<Picture> open(const fs::path& file, std::string_view bytes) {
    test::writeFile(file, bytes);
    ui.queueFile(file);
    return openRawView(ui, onStatus, [this](const Picture&) { status.push_back("(shown)"); });
  }
  // Repeats a two-byte word 38400 times by default, which is exactly 76800 bytes. The view carries
  // its own length, so zero bytes inside the word are kept.
  static Bytes repeated(std::string_view word, size_t words = kPixels) {
    Bytes b;
    for (size_t i = 0; i < words; ++i) b += word;
    return b;
  }
};

TEST_F(Viewer, OpensARawFileAndShowsEachWordAsItsColour) {
  struct Case {
    std::string word;
    ColorRef shown;
  };
  const Case cases[] = {{"\xFF\x7F", rgb(248, 248, 248)},
                        {std::string("\x1F\x00", 2), rgb(248, 0, 0)},
                        {std::string("\x1F\x80", 2), rgb(248, 0, 0)}};  // bit 15 set
  for (const auto& c : cases) {
    // The fixture's list lives through the whole loop, so without this the second round would also
    // hold the first one's texts.
    status.clear();
    const auto shown = open(dir / "white.raw", repeated(c.word));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 240);
    ASSERT_EQ(shown->height, 160);
    for (const ColorRef px : shown->pixels) ASSERT_EQ(px, c.shown);
    // The picture is handed over between the two texts, so "Done" means it has already been shown.
    EXPECT_EQ(status, (std::vector<std::string>{"Loading...", "(shown)", "Done"}));
  }
  const FileDialogRequest& r = ui.fileRequests().back();
  EXPECT_EQ(r.kind, FileDialogRequest::Open);
  EXPECT_EQ(r.title, "Select your 240x160 15bit raw file.");
  EXPECT_EQ(r.filter, "240x160x15bit .RAW Files|*.raw|All files|*.*");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Viewer, RefusesFilesOfAnyOtherLength) {
  for (const size_t n : {size_t(76799), size_t(76801), size_t(1)}) {
    ui = test::ScriptedDialogs{};
    EXPECT_FALSE(open(dir / "short.raw", Bytes(n, '\x7F'))) << n;
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"This will only open 76800byte 240x160 raw files."});
  }
  // The length is checked before "Loading..." is reported, so a refused file leaves the status
  // line alone.
  EXPECT_TRUE(status.empty());
}

TEST_F(Viewer, CancelledOrMissingOpensNothingAndSaysNothing) {
  EXPECT_FALSE(openRawView(ui, onStatus));
  // A chosen file that does not exist is treated like a cancelled dialog, whereas one of the wrong
  // length gets a message.
  ui.queueFile(dir / "gone.raw");
  EXPECT_FALSE(openRawView(ui, onStatus));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(status.empty());
}

TEST_F(Viewer, SavesTheShownPictureAsABitmapUnderTheNameAsTyped) {
  // 0x7C1F has red and blue full and green empty, so the picture is rgb(248, 0, 248) throughout.
  const Picture shown = wordsToPicture(std::vector<uint16_t>(kPixels, 0x7C1F));
  const fs::path out = dir / "splash";  // no extension is added
  fs::create_directories(dir);
  ui.queueFile(out);
  ASSERT_TRUE(saveBmpView(ui, shown, onStatus));
  EXPECT_EQ(ReadWholeFile(out), writeBmp24(shown));
  // 54 header bytes and 240 * 160 * 3 pixel bytes; rows of 720 bytes need no padding.
  EXPECT_EQ(fileLength(out), 115254);
  EXPECT_EQ(status, std::vector<std::string>{"Saved"});
  const FileDialogRequest& r = ui.fileRequests().back();
  EXPECT_EQ(r.kind, FileDialogRequest::Save);
  EXPECT_EQ(r.filter, "Windows 24bit Bitmaps|*.bmp|All files|*.*");
  // No RAW path was passed to the save, so there is no name to propose.
  EXPECT_TRUE(r.initialFile.empty());
  EXPECT_TRUE(ui.questions().empty());
}

TEST_F(Viewer, TheSaveDialogProposesTheRawFilesNameAsABitmapBesideIt) {
  const fs::path raw = dir / "title screen.raw";
  test::writeFile(raw, Bytes(kRawBytes, '\0'));
  // This one reply is used up by the open dialog; the save dialog then finds none and counts as
  // cancelled.
  ui.queueFile(raw);
  fs::path opened;
  // The empty callback skips the drawing step, and the last argument receives the chosen path,
  // which the save needs for its proposal.
  const auto shown = openRawView(ui, onStatus, {}, &opened);
  ASSERT_TRUE(shown);
  EXPECT_EQ(opened, raw);
  EXPECT_FALSE(saveBmpView(ui, *shown, onStatus, opened));  // cancelled
  const FileDialogRequest& r = ui.fileRequests().back();
  EXPECT_EQ(r.initialDir, dir);
  // Folder and name travel separately here, unlike the converter's request, which puts the full
  // path in initialFile.
  EXPECT_EQ(r.initialFile, "title screen.bmp");
}

TEST_F(Viewer, AnExistingBitmapIsReplacedOnlyAfterYes) {
  const Picture shown(240, 160, rgb(8, 16, 24));
  const fs::path out = dir / "old.bmp";
  for (const Answer a : {Answer::No, Answer::Yes}) {
    test::writeFile(out, "old");
    ui = test::ScriptedDialogs{a};
    ui.queueFile(out);
    // No makes the save return false with the three old bytes untouched, so the question has to
    // come before the file is opened for writing.
    EXPECT_EQ(saveBmpView(ui, shown, onStatus), a == Answer::Yes);
    EXPECT_EQ(ui.questions(), std::vector<std::string>{"The file already exists, over right?"});
    EXPECT_EQ(fileLength(out), a == Answer::Yes ? 115254 : 3);
  }
}

TEST_F(Viewer, AFailedSaveSaysWhyAndKeepsTheStatus) {
  test::writeFile(dir / "file", "x");
  // The folder part of this path is a plain file, so the bitmap cannot be created there.
  ui.queueFile(dir / "file" / "out.bmp");
  EXPECT_FALSE(saveBmpView(ui, Picture(240, 160), onStatus));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].find("could not be saved"), std::string::npos);
  // "Saved" may be reported only after the write has succeeded.
  EXPECT_TRUE(status.empty());
}

}  // namespace
}  // namespace quarvel::splash
