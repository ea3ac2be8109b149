// "Preview this ROM" from the main window, through the real PocketNES 9.99:
// the list is built into a temporary image and the preview starts the chosen
// ROM from the emulator's menu. Each ROM fills the screen with a colour of its
// own, so the screen tells which one runs.
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "preview/frame.h"
#include "support/nes_program.h"
#include "ui/FrmPreview.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

const fs::path kEmulator = test::realPocketNes();

class PreviewRomTest : public WindowTest {
 protected:
  void SetUp() override {
    if (!fs::exists(kEmulator))
      GTEST_SKIP() << "the PocketNES 9.99 image is not at " << kEmulator.string()
                   << "; the preview starts ROMs through it";
    start({{"files", "pnes", kEmulator.string()}, {"options", "cErrorMSG", "1"}});
  }

  // Puts ROMs filling the screen with these NES colours in the list.
  void list(const std::vector<uint8_t>& colours) {
    session->roms.reset();
    for (size_t i = 0; i < colours.size(); ++i) {
      const std::string name = "colour" + std::to_string(i);
      const Bytes bytes = colourRom(colours[i]);
      writeFile(home.root() / "roms" / (name + ".nes"), bytes);
      RomEntry& e = session->roms[static_cast<int>(i)];
      e.FileDir = (home.root() / "roms").string();
      e.FileName = name + ".nes";
      e.Title = name;
      e.Size = static_cast<int32_t>(bytes.size());
    }
    window->RefreshList();
  }

  // Previews the list's row from the keyboard (the Menu key, then R for
  // "Preview this ROM") and returns the screen once the ROM has run a while.
  preview::Frame previewRow(int row) {
    window->show();
    QApplication::setActiveWindow(window.get());
    auto* list = get<QListWidget>("List1");
    list->setFocus();
    list->setCurrentRow(row);
    QContextMenuEvent byMenuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(list, &byMenuKey);
    auto* menu = get<QMenu>("m_list1");
    EXPECT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_R);
    auto* w = window->findChild<ui::FrmPreview*>(QStringLiteral("FrmPreview"));
    if (!w) {
      ADD_FAILURE() << "no preview opened: "
                    << (dialogs.messages().empty() ? "" : dialogs.messages().back());
      return {};
    }
    // Its save goes with the temporary image: nothing to keep, nothing asked.
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("chkKeepSave"))->isEnabled());
    // Tab held on the screen runs the game fast.
    auto* screen = w->findChild<QWidget*>(QStringLiteral("picScreen"));
    QTest::keyPress(screen, Qt::Key_Tab);
    for (int waited = 0; w->runner().framesRun() <= 600 && waited < 20000; waited += 10)
      QTest::qWait(10);
    QTest::keyRelease(screen, Qt::Key_Tab);
    EXPECT_GT(w->runner().framesRun(), 600);
    preview::Frame shot = w->runner().frame();
    const QPointer<ui::FrmPreview> gone = w;
    w->close();
    // Gone at once, so the next preview is not taken for this one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    return shot;
  }
};

TEST_F(PreviewRomTest, StartsTheChosenRomFromTheMenu) {
  list({0x16, 0x2A, 0x12});
  const preview::Frame first = previewRow(0);
  const preview::Frame third = previewRow(2);
  // Each ROM fills the screen alone: no menu is left over it.
  EXPECT_EQ(preview::distinctColours(first), 1u);
  EXPECT_EQ(preview::distinctColours(third), 1u);
  EXPECT_NE(first.pixel(0, 0), third.pixel(0, 0));
  // The third ROM alone in an image starts by itself: the same screen.
  list({0x12});
  EXPECT_EQ(previewRow(0).pixel(0, 0), third.pixel(0, 0));
  EXPECT_TRUE(dialogs.messages().empty()) << dialogs.messages().front();
  // Nothing of the temporary images is left, and the Tools menu's preview
  // still starts where the user was.
  EXPECT_TRUE(ReadINI(home.ini(), "preview", "image").empty());
}

TEST_F(PreviewRomTest, SaysWhyWhenTheRomCannotBeStarted) {
  list({0x16});
  fs::remove(home.root() / "roms" / "colour0.nes");
  get<QListWidget>("List1")->setCurrentRow(0);
  get<QAction>("m_previewrom")->trigger();
  EXPECT_EQ(window->findChild<ui::FrmPreview*>(QStringLiteral("FrmPreview")), nullptr);
  ASSERT_FALSE(dialogs.messages().empty());
  EXPECT_NE(dialogs.messages().back().find("colour0"), std::string::npos)
      << dialogs.messages().back();
}

}  // namespace
}  // namespace quarvel::test
