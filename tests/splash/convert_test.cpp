// The converter's whole run and the main window's splash picker, answered by
// scripted dialogs and fed by a picture loader that needs no decoder.
#include "splash/convert.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "core/ini.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::splash {
namespace {
namespace fs = std::filesystem;
using test::Answer;

// Keeps what PicConvert shows for later checks and can also play a window that closes midway:
// showPercent sets a flag which the converter then reads through abandoned().
class RecordingView : public ConvertView {
 public:
  void showSource(const fs::path& p) override { source = p; }
  void showCanvas(const Picture& c) override { canvas = c; }
  void showPercent(int p) override {
    percents.push_back(p);
    // Once set, the flag stays set, whatever is reported later. The default stopAt of -1 turns
    // this off, so a plain view lets the run finish.
    if (stopAt >= 0 && p >= stopAt) stopped = true;
  }
  bool abandoned() const override { return stopped; }

  fs::path source;
  Picture canvas;
  std::vector<int> percents;
  int stopAt = -1;
  bool stopped = false;
};

class Converter : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.root() / "pics";
  fs::path source = dir / "title.png";
  test::ScriptedDialogs ui;
  RecordingView view;
  // 100x50 of (255, 0, 0): red over black.
  PictureLoader redBox = [](const fs::path&, const DecodeRequest&) {
    return Picture(100, 50, rgb(255, 0, 0));
  };

  // The loaders in these tests never read these bytes. They matter as a mark: a failed run can be
  // checked for having left the source as it was.
  void SetUp() override { test::writeFile(source, "picture bytes"); }
  std::optional<fs::path> run(const PictureLoader& load) {
    return PicConvert(ui, source, load, view);
  }
};

TEST_F(Converter, WritesTheRawFileChosenInTheSaveDialog) {
  struct Case {
    Answer stretch;
    uint16_t bottomRight;  // red when stretched, black when not
  };
  for (const auto& c : {Case{Answer::Yes, 31}, Case{Answer::No, 0}}) {
    // A fresh script and view for each round, so that the counts below cover one run. The file has
    // to be queued after this, since the assignment replaces the whole script.
    ui = test::ScriptedDialogs{c.stretch};
    view = RecordingView{};
    const fs::path out = dir / (c.stretch == Answer::Yes ? "stretched.raw" : "unscaled.raw");
    ui.queueFile(out);
    ASSERT_EQ(run(redBox), out);

    EXPECT_EQ(ui.questions(), std::vector<std::string>{kStretchQuestion});
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(ui.fileRequests().size(), 1u);
    const FileDialogRequest& r = ui.fileRequests()[0];
    EXPECT_EQ(r.kind, FileDialogRequest::Save);
    EXPECT_EQ(r.filter, "Raw 15bit Bitmaps|*.raw|All Files|*.*");
    // The proposal comes from the source name and not from the file chosen, which is why it is
    // title.raw in both rounds.
    EXPECT_EQ(r.initialFile, dir / "title.raw");
    EXPECT_EQ(view.source, source);
    EXPECT_EQ(view.canvas.width, 240);
    ASSERT_FALSE(view.percents.empty());
    EXPECT_EQ(view.percents.back(), 100);
    EXPECT_GE(ui.pumps(), 160);  // after the drawing and after every row but the first

    const Bytes raw = ReadWholeFile(out);
    ASSERT_EQ(raw.size(), 76800u);
    // The top-left pixel is red in both rounds: 255 keeps its top five bits, 31, and red sits
    // lowest in the word, so the file begins 1F 00. The last word is what tells stretched from
    // unstretched.
    EXPECT_EQ(raw.substr(0, 2), std::string("\x1F\x00", 2));
    EXPECT_EQ(getLE16(raw.data() + raw.size() - 2), c.bottomRight);
  }
}

TEST_F(Converter, ProposesThePictureNameWithTheRawExtension) {
  const std::pair<fs::path, fs::path> cases[] = {
      {"/p/title.png", "/p/title.raw"},
      {"/p/Title.JPG", "/p/Title.raw"},
      {"/p/title.raw.bmp", "/p/title.raw.raw"},
      // A dot in a folder name is not the picture's extension, and a picture
      // without one still gets a name beside it.
      {"/p/my.pictures/title", "/p/my.pictures/title.raw"},
      {"/p/title", "/p/title.raw"},
  };
  // Only the last extension of the file name is replaced, whatever its case, so title.raw.bmp
  // gives title.raw.raw.
  for (const auto& [src, raw] : cases) EXPECT_EQ(proposedRawName(src), raw) << src;
}

TEST_F(Converter, APictureWithoutAnExtensionIsConverted) {
  source = dir / "title";
  test::writeFile(source, "picture bytes");
  ui.queueFile(dir / "title.raw");
  EXPECT_EQ(run(redBox), dir / "title.raw");
  // 240 * 160 words of two bytes each make 76800.
  EXPECT_EQ(fileLength(dir / "title.raw"), 76800);
}

TEST_F(Converter, AnExistingFileIsReplacedOnlyAfterYes) {
  const fs::path out = dir / "old.raw";
  for (const Answer a : {Answer::No, Answer::Yes}) {
    test::writeFile(out, "old");
    // Answers are used in the order asked: No to stretching, then the answer under test to
    // replacing the file.
    ui = test::ScriptedDialogs{Answer::No, a};
    ui.queueFile(out);
    EXPECT_EQ(run(redBox).has_value(), a == Answer::Yes);
    EXPECT_EQ(ui.questions(), (std::vector<std::string>{kStretchQuestion, kRawOverwriteQuestion}));
    // After No the three bytes of "old" must still be there, so the target may not be opened for
    // writing before the question is answered.
    EXPECT_EQ(fileLength(out), a == Answer::Yes ? 76800 : 3);
  }
}

TEST_F(Converter, OnlyAPictureToBeStretchedMayBeDecodedSmaller) {
  for (const Answer stretch : {Answer::Yes, Answer::No}) {
    ui = test::ScriptedDialogs{stretch};
    // Starting values that fail the checks if the loader is never called: mayShrink is wrong for
    // the No round, and the -1 sizes are below the minimum asked for in the Yes round.
    DecodeRequest asked{true, -1, -1};
    // No file is queued, so the run ends at the save dialog. Its result is not needed, as the
    // request has been recorded by then.
    run([&](const fs::path&, const DecodeRequest& r) {
      asked = r;
      return Picture(100, 50);
    });
    // Unstretched, source pixels land one to one on the canvas, so a smaller decode would change
    // how much of it the picture covers. Stretching rescales anyway and can start from a reduced
    // picture of at least 480x320.
    EXPECT_EQ(asked.mayShrink, stretch == Answer::Yes);
    if (asked.mayShrink) {
      // Each canvas pixel still the mean of several source pixels each way.
      EXPECT_GE(asked.minWidth, 2 * kWidth);
      EXPECT_GE(asked.minHeight, 2 * kHeight);
    }
  }
}

TEST_F(Converter, CancellingTheSaveDialogWritesNothing) {
  // With nothing queued, the save dialog comes back as cancelled. That is a choice and not a
  // failure, hence no message.
  EXPECT_FALSE(run(redBox));
  EXPECT_EQ(ui.fileRequests().size(), 1u);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(fs::exists(dir / "title.raw"));
}

TEST_F(Converter, FailuresShowOneMessageAndWriteNothing) {
  const PictureLoader undecodable = [](const fs::path&, const DecodeRequest&) {
    return std::optional<Picture>();
  };
  const PictureLoader throwing = [](const fs::path&,
                                    const DecodeRequest&) -> std::optional<Picture> {
    throw std::runtime_error("damaged");
  };
  // An empty result and an exception must look the same from outside: nothing escapes from run,
  // one message appears, and the save dialog is never reached.
  for (const PictureLoader& load : {undecodable, throwing}) {
    ui = test::ScriptedDialogs{};
    EXPECT_FALSE(run(load));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kConvertFailure});
    EXPECT_TRUE(ui.fileRequests().empty());
  }
  // A picture refused for its size: the failure text says why.
  ui = test::ScriptedDialogs{};
  // Unlike the runtime_error above, whose text is not shown, a PictureRefused has its reason added
  // in brackets after the source path. 16000 * 16000 is 256 million pixels, well over the 100
  // million allowed.
  EXPECT_FALSE(run([](const fs::path&, const DecodeRequest&) -> std::optional<Picture> {
    throw PictureRefused(tooManyPixelsReason(16000, 16000));
  }));
  EXPECT_EQ(ui.messages(),
            std::vector<std::string>{kConvertFailure + " (" + source.string() +
                                     ": the picture has 16000x16000 pixels, more than the 100 "
                                     "megapixels a picture may have)"});
  EXPECT_TRUE(ui.fileRequests().empty());
  // A target that cannot be written: its folder is a file.
  ui = test::ScriptedDialogs{};
  // This failure comes after the dialog, at the write itself: title.png is a plain file, so no
  // path below it can be created.
  ui.queueFile(source / "out.raw");
  EXPECT_FALSE(run(redBox));
  EXPECT_EQ(ui.messages(), std::vector<std::string>{kConvertFailure});
  EXPECT_EQ(ReadWholeFile(source), "picture bytes");
}

TEST_F(Converter, StopsWhereItIsWhenTheWindowIsTold) {
  // Row 80 is the first to report 50, since 8000 / 159 is 50.3 while row 79 gives 49. The run then
  // ends before asking for a file name, although one is queued.
  view.stopAt = 50;
  ui.queueFile(dir / "title.raw");
  EXPECT_FALSE(run(redBox));
  EXPECT_EQ(view.percents.back(), 50);
  EXPECT_TRUE(ui.fileRequests().empty());
  EXPECT_FALSE(fs::exists(dir / "title.raw"));
}

class Picker : public ::testing::Test {
 protected:
  test::TempHome home;
  Session s = home.session();
  test::ScriptedDialogs ui;
  fs::path dir = home.root() / "pics";

  // Queues one reply for the open dialog and runs the picker; nullopt stands for a cancelled
  // dialog.
  SplashPick pick(const std::optional<fs::path>& chosen) {
    ui.queueFile(chosen);
    return pickSplash(s, ui);
  }
  // Reads the INI file instead of the session, so a folder counts as remembered only once it has
  // been written there.
  std::string storedDir() const { return ReadINI(home.ini(), "initdirs", "pic"); }
};

TEST_F(Picker, OpensInTheRememberedFolderWithThePictureFilter) {
  WriteINI(home.ini(), "initdirs", "pic", "/somewhere/");
  // Cancelling is enough here, because the request is recorded before the reply is given.
  pick(std::nullopt);
  ASSERT_EQ(ui.fileRequests().size(), 1u);
  const FileDialogRequest& r = ui.fileRequests()[0];
  EXPECT_EQ(r.kind, FileDialogRequest::Open);
  EXPECT_EQ(r.initialDir, "/somewhere/");
  EXPECT_EQ(r.filter,
            "All Supported Types|*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.cur;*.raw|"
            "All Convertable Types|*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.cur|"
            "Raw 15bit Bitmaps|*.raw|All Files|*.*");
}

TEST_F(Picker, TakesRawFilesOfTheRightSizeAndSendsOtherFilesToTheConverter) {
  struct Case {
    const char* name;
    size_t length;
    SplashPick::Kind kind;
  };
  // The name chooses the route, ignoring case, and the length matters only for raw names:
  // splash.raw.bmp has exactly the RAW length and still goes to the converter.
  const Case cases[] = {
      {"splash.RaW", 76800, SplashPick::UseRaw},
      {"splash.raw.bmp", 76800, SplashPick::Convert},
      {"photo.jpg", 5000, SplashPick::Convert},
      {"picture", 5000, SplashPick::Convert},
  };
  for (const auto& c : cases) {
    const fs::path p = dir / c.name;
    test::writeFile(p, Bytes(c.length, '\0'));
    // Cleared for each case, or the folder stored by the one before would satisfy the check below.
    WriteINI(home.ini(), "initdirs", "pic", "");
    const SplashPick got = pick(p);
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.path, p);
    EXPECT_EQ(storedDir(), dir.string() + "/") << c.name;
  }
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Picker, RefusesRawFilesOfAnyOtherSizeAndRemembersNothing) {
  // One byte short, one byte over and empty: a raw name with a wrong length is refused outright,
  // not passed on to the converter.
  for (const size_t n : {size_t(76799), size_t(76801), size_t(0)}) {
    ui = test::ScriptedDialogs{};
    const fs::path p = dir / "splash.raw";
    test::writeFile(p, Bytes(n, '\0'));
    EXPECT_EQ(pick(p).kind, SplashPick::Nothing) << n;
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kRawSizeMessage});
  }
  EXPECT_EQ(storedDir(), "");
}

TEST_F(Picker, CancelledOrMissingChangesNothing) {
  for (const auto& chosen :
       {std::optional<fs::path>(), std::optional<fs::path>(dir / "gone.bmp")}) {
    // gone.bmp was never written. Its name alone would mean Convert, so the picker has to look for
    // the file before it decides or stores the folder.
    EXPECT_EQ(pick(chosen).kind, SplashPick::Nothing);
    EXPECT_EQ(storedDir(), "");
  }
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace quarvel::splash
