// "Add Game Genie code..." on the "Hacks" page: the dialog shows what the code
// decodes to and the bytes it will patch; Okay adds the line to neshacks.txt
// under the ROM's game, and the page shows it ticked.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "core/files.h"
#include "ui/DlgGameGenie.h"
#include "ui/WidgetKit.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Follows a Game Genie code from the typed letters to the patch line in the hack list. The
// GameGenieDialogTexts tests build DlgGameGenie directly and check its texts and layout; the
// fixture's tests go through the main window, where Okay must change neshacks.txt, the ROM's hack
// fields and the page's tree together. Most images are a 16-byte header and 8 KiB slots of filler
// with compare bytes planted in them, so an expected offset is 16 + slot * 8192 + the place within
// the slot.
const Bytes kHacks =
    "// Alpha Quest (U) [!]\r\n$0x $0x0010 A9:AD - Lives\r\n// Beta (U)\r\n$0x $0x0010 00:01 - "
    "b\r\n";

class GameGenieWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    writeFile(home.programDir() / "neshacks.txt", kHacks);
    startQuietly();
    // MMC1, 128 KiB of program data; ZEXPYGLA (0x94A7, compare 03, value 02)
    // fits the 16 KiB banks at 16 KiB and 64 KiB; the 03 8 KiB past the
    // second is never at 94A7.
    rom = nesRom(1, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
    // In hex, 94A7 - 8000 = 14A7, so slot 2 gives the file offset 10 + 4000 + 14A7 = 54B7 and slot
    // 8 gives 10 + 10000 + 14A7 = 114B7. Slot 9 is the second half of its 16 KiB bank and shows at
    // B4A7, so its 03 must not be patched.
    rom[16 + 2 * 8192 + 0x14A7] = '\x03';
    rom[16 + 8 * 8192 + 0x14A7] = '\x03';
    rom[16 + 9 * 8192 + 0x14A7] = '\x03';
    writeFile(home.root() / "roms" / "Alpha.nes", rom);
    fill({"Alpha"});
    // This CRC and the list entry's differ only in case. The entry's name and codes joined by a
    // space give "Alpha Quest (U) [!]", the heading in kHacks that the new line has to go under.
    session->roms[0].Crc = "0A1B2C3D";
    BigListEntry b;
    b.Crc = "0a1b2c3d";
    b.GoodName = "Alpha Quest";
    b.GoodCodes = "(U) [!]";
    session->bigList = BigList({b});
    get<QListWidget>("List1")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    get<QTabWidget>("SSTab1")->setCurrentIndex(1);
  }

  // Presses the page's button; `inDialog` then works the dialog it opens.
  void addCode(const std::function<void(ui::DlgGameGenie*)>& inDialog) {
    // A failed ASSERT in the lambda leaves only the lambda, so `seen` tells the caller whether the
    // dialog came up at all.
    bool seen = false;
    // Has to be queued before the click: the click does not return until the modal dialog is
    // closed, and the timer fires in that dialog's event loop.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<ui::DlgGameGenie*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      seen = true;
      inDialog(d);
      // Closes the dialog when `inDialog` has left it open; otherwise the click below would not
      // return.
      if (d->isVisible()) d->reject();
    });
    QTest::mouseClick(get<QPushButton>("cmdGameGenie"), Qt::LeftButton);
    EXPECT_TRUE(seen);
  }
  static QString result(ui::DlgGameGenie* d) {
    return d->findChild<QLabel*>("lblGGResult")->text();
  }
  static QPushButton* okay(ui::DlgGameGenie* d) { return d->findChild<QPushButton*>("Command1"); }

  Bytes rom;
};

TEST(GameGenieDialogTexts, ALongRomNameIsElidedWithTheWholeNameAsItsTip) {
  const QString name = QStringLiteral(
      "Super Mario Bros. 3 (U) (PRG1) [!] from the collection of every revision and hack.nes");
  ui::DlgGameGenie d(Bytes(16 + 16384, '\0'), name, QStringLiteral("somewhere"));
  auto* caption = dynamic_cast<ui::ElidedLabel*>(d.findChild<QLabel*>("lblGGRom"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), QStringLiteral("For the ROM ") + name);
  // text() keeps the whole caption; the shortened form, ending in the ellipsis U+2026, is found in
  // shownText().
  EXPECT_TRUE(caption->shownText().endsWith(QChar(0x2026)));
  EXPECT_EQ(caption->toolTip(), caption->text());
}

TEST(GameGenieDialogTexts, ALongDestinationLineShowsWholeAboveTheButtons) {
  const QString whereTo = QStringLiteral(
      "Okay adds the game \"Super Mario Bros. 3 (U) (PRG1) [!] (Game Genie)\" with this line "
      "to /home/someone/.local/share/quarvel/program data/a folder of its own/neshacks.txt.");
  ui::DlgGameGenie d(Bytes(16 + 16384, '\0'), QStringLiteral("a.nes"), whereTo);
  auto* where = d.findChild<QLabel*>("lblGGWhere");
  auto* okay = d.findChild<QPushButton*>("Command1");
  // The wrapped line must get all the height it needs at its width, and the buttons must move down
  // for it, before the dialog is ever shown.
  EXPECT_GE(where->height(), where->heightForWidth(where->width()));
  EXPECT_LE(where->geometry().bottom(), okay->y());
  EXPECT_LE(okay->geometry().bottom(), d.height());
}

// XVKGPLAX (C3C1, compare 20) on a UNROM ROM is in the fixed last 16 KiB bank:
// one place, although other banks hold 20 there too; a 6-letter code will do.
TEST(GameGenieDialogTexts, TheWindowKindSaysWhetherTheAddressShowsOneBankOrMany) {
  Bytes unrom = nesRom(2, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  // Every slot holds 20 at 03C1, so the compare value cannot narrow the choice; the fixed window
  // does. In hex, the last 16 KiB bank starts at 1C000, and 1C000 + 10 + 03C1 = 1C3D1.
  for (int slot = 0; slot < 16; ++slot) unrom[16 + slot * 8192 + 0x03C1] = '\x20';
  ui::DlgGameGenie d(unrom, QStringLiteral("unrom.nes"), QStringLiteral("somewhere"));
  auto* code = d.findChild<QLineEdit*>("tGGCode");
  auto* shown = d.findChild<QLabel*>("lblGGResult");
  code->setText("XVKGPLAX");
  EXPECT_EQ(shown->text(),
            "Address C3C1, value EA, compare 20\n"
            "Window: fixed: last 16 KiB bank (mapper 2, UNROM)\n"
            "Patches 1 byte of the file:\n  offset 1C3D1: 20 -> EA");
  EXPECT_TRUE(d.findChild<QPushButton*>("Command1")->isEnabled());
  // Six letters carry no compare value. In hex, 1D1ED - 1C010 = 11DD, which is address D1DD, so
  // this code falls in the fixed bank as well and has a single place to patch.
  code->setText("GOSSIP");
  EXPECT_TRUE(
      shown->text().contains("Window: fixed: last 16 KiB bank (mapper 2, UNROM)\n"
                             "Patches 1 byte of the file:\n  offset 1D1ED: EA -> 14"))
      << shown->text().toStdString();
  EXPECT_TRUE(d.findChild<QPushButton*>("Command1")->isEnabled());
}

// The longest result: a window text that takes two lines and the most places.
TEST(GameGenieDialogTexts, TheLongestResultFitsItsBox) {
  Bytes rom = nesRom(0, false, 131072).substr(0, 16) + Bytes(131072, '\xEA');
  // Slots 0, 2, 4 and so on up to 14 make eight places. With no banks to go by, a match in any 8
  // KiB slot counts, hence the 8 bytes expected.
  for (int slot = 0; slot < 16; slot += 2) rom[16 + slot * 8192 + 0x14A7] = '\x03';
  ui::DlgGameGenie d(rom, QStringLiteral("big.nes"), QStringLiteral("somewhere"));
  d.findChild<QLineEdit*>("tGGCode")->setText("ZEXPYGLA");
  auto* shown = d.findChild<QLabel*>("lblGGResult");
  ASSERT_TRUE(shown->text().contains("Patches 8 bytes of the file:"))
      << shown->text().toStdString();
  EXPECT_TRUE(shown->text().contains("Window: switchable: any 8 KiB bank (mapper 0 has no banks"));
  EXPECT_LE(shown->heightForWidth(shown->width()), shown->height());
  EXPECT_LE(shown->geometry().bottom(), d.findChild<QLabel*>("lblGGWhere")->y());
}

TEST_F(GameGenieWindowTest, OkayAddsTheLineUnderTheROMsGameAndTicksIt) {
  addCode([](ui::DlgGameGenie* d) {
    // Typed in lower case, the code gives the same result as ZEXPYGLA.
    QTest::keyClicks(d->findChild<QLineEdit*>("tGGCode"), "zexpygla");
    QTest::keyClicks(d->findChild<QLineEdit*>("tGGDesc"), "Three lives");
    EXPECT_EQ(result(d),
              "Address 94A7, value 02, compare 03\n"
              "Window: switchable: 16 KiB banks at 8000-BFFF (mapper 1, MMC1)\n"
              "Patches 2 bytes of the file:\n  offset 54B7: 03 -> 02\n  offset 114B7: 03 -> 02");
    EXPECT_NE(d->findChild<QLabel*>("lblGGWhere")->text().indexOf("the game \"Alpha Quest\""), -1);
    ASSERT_TRUE(okay(d)->isEnabled());
    QTest::mouseClick(okay(d), Qt::LeftButton);
  });
  EXPECT_TRUE(dialogs.messages().empty());
  // Both places share one line, joined by "+". It goes after the last line of Alpha Quest and
  // before Beta's heading, and the rest of the file stays as it was, line ends included.
  EXPECT_EQ(ReadWholeFile(home.programDir() / "neshacks.txt"),
            "// Alpha Quest (U) [!]\r\n$0x $0x0010 A9:AD - Lives\r\n"
            "$0x $0x54B7 03:02+$0x114B7 03:02 - Three lives\r\n// Beta (U)\r\n$0x $0x0010 00:01 - "
            "b\r\n");
  // Both fields count from 1: Alpha Quest is the first game, and the new line is the second under
  // it. The tree's rows count from 0, so the same line is row 1 there.
  EXPECT_EQ(session->roms[0].HackGame, 1);
  EXPECT_EQ(session->roms[0].HackNodes, "2\r\n");
  QTreeWidget* tree = get<QTreeWidget>("lHacks");
  EXPECT_TRUE(tree->isVisibleTo(tree->parentWidget()));
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Three lives");
  EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Checked);
  EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(GameGenieWindowTest, ARefusedCodeCannotBeOkayedAndCancelChangesNothing) {
  addCode([](ui::DlgGameGenie* d) {
    // 91D9 lies in the switchable window, and a 6-letter code has no compare value to tell the
    // banks apart. The code is still decoded and shown, but Okay stays disabled.
    QTest::keyClicks(d->findChild<QLineEdit*>("tGGCode"), "SXIOPO");
    EXPECT_EQ(result(d),
              "Address 91D9, value AD\nWindow: switchable: 16 KiB banks at 8000-BFFF (mapper 1, "
              "MMC1)\nCannot be added: this ROM switches banks: use the 8-letter form of the code");
    EXPECT_FALSE(okay(d)->isEnabled());
    d->findChild<QLineEdit*>("tGGCode")->setText("SXIOPB");
    EXPECT_TRUE(result(d).startsWith("Cannot be added: \"B\" is not a Game Genie letter"));
    d->findChild<QLineEdit*>("tGGCode")->setText("ZEXPYGLA");
    EXPECT_TRUE(okay(d)->isEnabled());
    // Cancelled while Okay is enabled, so the unchanged file is owed to Cancel and not to a
    // refused code.
    QTest::mouseClick(d->findChild<QPushButton*>("Command2"), Qt::LeftButton);
  });
  EXPECT_EQ(ReadWholeFile(home.programDir() / "neshacks.txt"), kHacks);
  EXPECT_EQ(session->roms[0].HackNodes, "");
}

}  // namespace
}  // namespace quarvel::test
