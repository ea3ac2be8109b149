// Long work shows a progress dialog that can stop it, and ends with a line
// saying what was done.
#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>

#include "compilation/check.h"
#include "core/files.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// Runs the window's long jobs with scripted dialogs, stops some partway and checks both the files
// left behind and the closing line. A job started by addFiles, a menu action or a button works
// through to its end before the call returns, so a cancel has to come from inside it: cancelAtPump
// sets a hook that finds the job's progress dialog and cancels it. The hook and the queued paths
// must be in place before the job starts. Jobs of the main window report in the status bar, the
// separator form in its own label.
class ProgressEndTest : public WindowTest {
 protected:
  // Presses Cancel of the open progress dialog of `owner` at the pump numbered `at`.
  void cancelAtPump(QWidget* owner, int at) {
    // The count lives in the lambda, so a new call to cancelAtPump starts again from 1. The hook
    // stays set after it has fired, but n has passed `at` by then and it does nothing more.
    dialogs.onPump = [owner, at, n = 0]() mutable {
      if (++n != at) return;
      auto* d = owner->findChild<QProgressDialog*>("workProgress");
      ASSERT_TRUE(d);
      d->cancel();
    };
  }
  std::string doneLine() const { return window->statusBar()->currentMessage().toStdString(); }
};

TEST_F(ProgressEndTest, AddingStopsAtCancelAndKeepsWhatWasAdded) {
  startQuietly();
  std::vector<fs::path> files;
  for (int i = 0; i < 5; ++i) files.push_back(rom("g" + std::to_string(i) + ".nes", 16, 0, i));
  writeFile(home.root() / "roms" / "bad.nes", "not a rom");
  window->addFiles({files[0], home.root() / "roms" / "bad.nes"}, true);
  EXPECT_EQ(doneLine(), "Added 1 ROM; 1 file not added");
  dialogs.clear();

  cancelAtPump(window.get(), 2);
  // g0 is in the list already. Of the four files offered here g1 and g2 are kept and g3 and g4
  // stay unread, which gives the 2 and 2 of the closing line.
  window->addFiles({files[1], files[2], files[3], files[4]}, true);
  EXPECT_EQ(storedTitles(), (std::vector<std::string>{"g0", "g1", "g2"}));
  EXPECT_EQ(doneLine(), "Added 2 ROMs; cancelled, 2 files not read");
  EXPECT_TRUE(window->findChildren<QProgressDialog*>().empty() ||
              !window->findChild<QProgressDialog*>()->isVisible());
}

TEST_F(ProgressEndTest, ABuildEndsWithWhatPocketNESMakesOfTheImage) {
  startQuietly();
  window->addFiles({rom("game.nes", 16384)}, true);
  const fs::path target = home.root() / "out" / "compilation.gba";
  fs::create_directories(target.parent_path());
  dialogs.queueFile(target);
  get<QAction>("m_buildv8")->trigger();
  ASSERT_TRUE(fs::exists(target));
  const compilation::ImageCheck check = compilation::checkImageFile(target);
  const std::string line = doneLine();
  EXPECT_EQ(line.rfind("Built compilation.gba: 1 entry", 0), 0u) << line;
  EXPECT_NE(line.find(check.reader.releaseName()), std::string::npos) << line;
  // Compares two yes-or-no answers, so the line must say "all listed" exactly when the check of
  // the finished image finds it so.
  EXPECT_EQ(line.find("all listed") != std::string::npos, check.allListed()) << line;
}

TEST_F(ProgressEndTest, APogoNESBuildAndASeparatorCopyStopAtCancel) {
  startQuietly();
  window->addFiles({rom("A.nes", 16, 0, 1), rom("B.nes", 16, 0, 2), rom("C.nes", 16, 0, 3)}, true);
  const fs::path out = home.root() / "pogo";
  fs::create_directories(out);
  dialogs.queueDirectory(out);
  cancelAtPump(window.get(), 1);
  get<QAction>("m_buildpogones")->trigger();
  EXPECT_TRUE(fs::exists(out / "A.nes"));
  EXPECT_FALSE(fs::exists(out / "B.nes"));
  EXPECT_EQ(doneLine(), "Wrote 1 ROM file to " + out.string() + "; cancelled");

  const fs::path under = home.root() / "under", over = home.root() / "over";
  fs::create_directories(under);
  fs::create_directories(over);
  // The form is given its folders through these settings alone, so they are written before it
  // opens.
  session->writeSetting("sep_files", "dir", (home.root() / "roms").string());
  session->writeSetting("sep_files", "tUnder", under.string());
  session->writeSetting("sep_files", "tOver", over.string());
  get<QAction>("m_seperator")->trigger();
  auto* sep = window->findChild<QWidget*>("FrmSeperator");
  ASSERT_TRUE(sep);
  auto* done = sep->findChild<QLabel*>("lblDone");
  cancelAtPump(sep, 2);  // the first pump comes before any file
  sep->findChild<QPushButton*>("Command4")->click();
  int copied = 0;
  for (const auto& e : fs::directory_iterator(under)) copied += e.is_regular_file();
  EXPECT_EQ(copied, 1);
  EXPECT_TRUE(done->isVisibleTo(sep));
  EXPECT_EQ(done->text().toStdString(), "Copied 1 file; cancelled");

  dialogs.onPump = nullptr;
  // The file copied before the cancel is counted again: a second run reports all 3, not the 2 that
  // were left.
  sep->findChild<QPushButton*>("Command4")->click();
  EXPECT_EQ(done->text().toStdString(), "Copied 3 files");
  sep->close();
}

}  // namespace
}  // namespace quarvel::test
