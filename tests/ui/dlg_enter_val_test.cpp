// The value prompt of a build: drop-down list or typed digits, and its refusals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/scripted_dialogs.h"
#include "ui/DlgEnterVal.h"

namespace quarvel::test {
namespace {

// Exercises a prompt for a number from 0 to a limit, here 15, which is either chosen from a list
// or typed. The fixture calls open() before each test; it returns at once, so a test can press the
// controls directly and read result() and answer() afterwards. Refusals are collected in
// `messages`, which has to be declared ahead of the dialog because the dialog is constructed with
// it.
class DlgEnterValTest : public ::testing::Test {
 protected:
  ScriptedDialogs messages;
  ui::DlgEnterVal dialog{{15, "For the game a.nes", "Enter value for:  Moon jump"}, messages};

  void SetUp() override { dialog.open(); }
  void TearDown() override { dialog.close(); }
  template <typename T>
  T* get(const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  void okay() { get<QPushButton>("Command1")->click(); }
};

TEST_F(DlgEnterValTest, ShowsTheTwoLinesAndTheNumbersUpToTheLimit) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter in a Value"));
  EXPECT_EQ(get<QLabel>("lblDesc")->text(), QStringLiteral("For the game a.nes"));
  EXPECT_EQ(get<QLabel>("lblDesc2")->text(), QStringLiteral("Enter value for:  Moon jump"));
  auto* list = get<QComboBox>("cValue");
  ASSERT_EQ(list->count(), 16);
  EXPECT_EQ(list->itemText(0), QStringLiteral("0"));
  EXPECT_EQ(list->itemText(15), QStringLiteral("15"));
  // Nothing is chosen at first. A chosen entry wins over typed digits, so a preset one would count
  // as an answer nobody gave.
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(get<QPushButton>("Command2")->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(get<QPushButton>("Command1")->text(), QStringLiteral("Okay"));
}

TEST(DlgEnterValLines, LongLinesShowWholeAndPushTheChoiceDown) {
  ScriptedDialogs messages;
  ui::DlgEnterVal d({15,
                     "For the game Super Mario Bros. 3 (U) (PRG1) [!] from the collection of "
                     "every revision, with its alternate title",
                     "Enter value for: Number of lives a player starts with after a game over "
                     "when the continue screen is skipped"},
                    messages);
  auto* one = d.findChild<QLabel*>("lblDesc");
  auto* two = d.findChild<QLabel*>("lblDesc2");
  auto* select = d.findChild<QLabel*>("lblSelect");
  auto* okay = d.findChild<QPushButton*>("Command1");
  // The dialog is never shown here, so its constructor must already have settled the heights.
  // heightForWidth() is what the wrapped text needs at the label's present width.
  for (QLabel* l : {one, two}) EXPECT_GE(l->height(), l->heightForWidth(l->width()));
  EXPECT_LE(one->geometry().bottom(), two->y());
  EXPECT_LE(two->geometry().bottom(), select->y());
  EXPECT_LE(okay->geometry().bottom(), d.height());
}

TEST_F(DlgEnterValTest, OkayRefusesMissingAndOutOfRangeNumbersAndStaysOpen) {
  auto* typed = get<QLineEdit>("tValue");
  okay();
  QTest::keyClicks(typed, QStringLiteral("1x6"));  // the letter never arrives
  EXPECT_EQ(typed->text(), QStringLiteral("16"));
  okay();
  EXPECT_EQ(messages.messages(),
            (std::vector<std::string>{"No amount given. Please give an amount or press cancel.",
                                      "Sorry, but the value must be between 0 and 15"}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.answer());
  // Backspace turns "16" into "1", which lies within 0 to 15, so the dialog that refused twice now
  // accepts.
  QTest::keyClick(typed, Qt::Key_Backspace);
  QTest::keyClick(typed, Qt::Key_Return);  // Enter is Okay
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.answer(), 1);
}

TEST_F(DlgEnterValTest, AChosenEntryWinsOverTypedDigitsAndCancelGivesNothing) {
  QTest::keyClicks(get<QLineEdit>("tValue"), QStringLiteral("9"));
  // The list starts at 0, so index 12 is the entry "12". The typed 9 is within the limit too,
  // which leaves precedence alone to decide.
  get<QComboBox>("cValue")->setCurrentIndex(12);
  okay();
  EXPECT_EQ(dialog.answer(), 12);

  // Okay has closed the dialog, so it is opened again before Cancel is pressed.
  dialog.open();
  get<QPushButton>("Command2")->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // Covers both rounds: neither giving two numbers at once nor cancelling brings up a message.
  EXPECT_TRUE(messages.messages().empty());
}

}  // namespace
}  // namespace quarvel::test
