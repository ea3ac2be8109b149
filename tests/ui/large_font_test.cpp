// Every window at an 11-point desktop font: larger by the font's ratio, with no
// caption, button or box whose text is cut.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include "support/gba_program.h"
#include "support/recording_runner.h"
#include "ui/DlgDir.h"
#include "ui/DlgEnterVal.h"
#include "ui/DlgGameGenie.h"
#include "ui/FrmAbout.h"
#include "ui/FrmLoading.h"
#include "ui/FrmOptions.h"
#include "ui/FrmPreview.h"
#include "ui/FrmRAWView.h"
#include "ui/FrmRScript.h"
#include "ui/FrmRenamer.h"
#include "ui/FrmReplace.h"
#include "ui/FrmSS8.h"
#include "ui/FrmSeperator.h"
#include "ui/FrmSplitter.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {

// Opens windows under an 11-point application font and measures whether their controls still show
// whole. cutControls walks a window's named controls and turns each shortfall into one line of
// text, using plain to drop mnemonic marks, which take up no width. LargeFontTest sets the font
// before the test body builds its windows and puts the old one back afterwards. Its expectWhole
// shows a window, wants an empty list from cutControls and closes the window again.
QString plain(QString text) {
  // A mnemonic's "&" is not drawn; "&&" is one "&".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // The doubled marks are already swapped for a placeholder, so only mnemonics go here: "R&&D
  // &List" ends as "R&D List".
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// What of a window's controls does not show whole, one line per control.
std::vector<std::string> cutControls(QWidget* window) {
  std::vector<std::string> cut;
  const auto report = [&](QWidget* w, const QString& why) {
    cut.push_back(window->objectName().toStdString() + "/" + w->objectName().toStdString() + ": " +
                  why.toStdString());
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // isVisibleTo() asks whether the control would show along with the window, so it leaves out
    // whatever sits on a hidden page. Unnamed controls are skipped too, as a report names its
    // control.
    if (!w->isVisibleTo(window) || w->objectName().isEmpty() || w->width() <= 0) continue;
    // Names beginning with qt_ belong to Qt's own inner widgets. A child that is a window has its
    // position in screen coordinates, so comparing it with its parent's rectangle would mean
    // nothing.
    if (w->objectName().startsWith(QLatin1String("qt_")) || w->isWindow()) continue;
    if (w->objectName() != QLatin1String("focusRing") &&
        !w->parentWidget()->rect().contains(w->geometry()))
      report(w, QStringLiteral("reaches out of its place"));
    const QFontMetrics fm = w->fontMetrics();
    const QRect inside = w->contentsRect();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      // An ElidedLabel shortens its text by design, and a label that is empty or shows a picture
      // has no text to cut.
      if (dynamic_cast<ui::ElidedLabel*>(l) || l->text().isEmpty() || !l->pixmap().isNull())
        continue;
      // Tags take up no width, so "<b>Name</b>" is measured as "Name".
      QString text = l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text())
                         ? QString(l->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")))
                         : l->text();
      // QLabel treats "&" as a mnemonic only when it has a buddy; otherwise the sign is drawn and
      // counts towards the width.
      if (l->buddy()) text = plain(text);
      if (l->wordWrap()) {
        if (l->heightForWidth(l->width()) > l->height() + 1) report(w, QStringLiteral("lines cut"));
      } else {
        int widest = 0;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        if (widest > inside.width()) report(w, QStringLiteral("too narrow for \"%1\"").arg(text));
        // The label does not wrap, so its lines are those of the text itself. One pixel too few is
        // let pass: three lines of 18 need 54, and a height of 53 is still accepted.
        if (fm.height() * lines.size() > inside.height() + 1)
          report(w, QStringLiteral("too low for its lines"));
      }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) continue;
      const int textWidth = fm.horizontalAdvance(plain(b->text()));
      int need = textWidth + 4;
      // The indicator and the gap after it take width from the text: with a text of 60, an
      // indicator of 13 and a gap of 6, a check box needs 79, where a push button needs 60 + 4 =
      // 64.
      if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
        need = textWidth + b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b) +
               b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
      if (need > b->width()) report(w, QStringLiteral("too narrow for \"%1\"").arg(b->text()));
      if (fm.height() > b->height()) report(w, QStringLiteral("too low"));
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
      if (fm.height() + 2 > w->height()) report(w, QStringLiteral("too low for a line of text"));
    }
  }
  return cut;
}

class LargeFontTest : public WindowTest {
 protected:
  void SetUp() override {
    saved_ = QApplication::font();
    QFont large = saved_;
    large.setPointSizeF(11);
    QApplication::setFont(large);
  }
  // The application font is shared by the whole process, so tests run later would otherwise
  // inherit the large one.
  void TearDown() override { QApplication::setFont(saved_); }

  template <typename W>
  void expectWhole(W* w) {
    w->show();
    // Comparing with an empty list, instead of asking empty(), makes a failure print the line of
    // each cut control.
    EXPECT_EQ(cutControls(w), std::vector<std::string>{});
    w->close();
  }

 private:
  QFont saved_;
};

TEST_F(LargeFontTest, EveryWindowGrowsAndCutsNothing) {
  const double scale = ui::designScale();
  EXPECT_GT(scale, 1.2);
  startQuietly();
  // The main window grows by the font's ratio and shows the desktop's font.
  EXPECT_EQ(window->centralWidget()->size().width(), ui::designSize(644, 325).width());
  // 644 is the width in design units; 644 * 1.2 = 772.8, so the window must be at least 773 pixels
  // wide.
  EXPECT_GE(window->width(), 644 * 1.2);
  EXPECT_EQ(window->font().pointSizeF(), 11);
  // The main window is closed here, but its object has to live on as the parent of the windows
  // made below.
  expectWhole(window.get());

  RecordingRunner runner;
  const auto image = home.root() / "game.gba";
  writeGbaProgram(image);
  UserDialogs::ValuePrompt prompt{255, "For the game Super Mario Bros", "Enter value for: Lives"};
  std::vector<QWidget*> windows = {
      new ui::FrmOptions(*session, dialogs, runner, window.get()),
      new ui::FrmSplitter(home.paths(), dialogs, window.get()),
      new ui::FrmSS8(*session, dialogs, window.get()),
      new ui::FrmSeperator(*session, dialogs, window.get()),
      new ui::FrmRenamer(*session, dialogs, window.get()),
      new ui::FrmRAWView(home.paths(), dialogs, window.get()),
      new ui::FrmAbout(window.get(), "/usr/share/doc/quarvel/Quarvel.txt"),
      new ui::DlgDir(dialogs, home.root(), "1", window.get()),
      new ui::DlgEnterVal(prompt, dialogs, window.get()),
      new ui::FrmReplace(window.get()),
      new ui::FrmRScript(home.programDir() / "DFScript.txt", home.paths(), dialogs, window.get()),
      new ui::DlgGameGenie(nesRom(), QStringLiteral("Game.nes"), QStringLiteral("Okay adds it."),
                           window.get()),
      new ui::FrmLoading,
      new ui::FrmPreview(*session, dialogs, image, window.get()),
  };
  for (QWidget* w : windows) {
    SCOPED_TRACE(w->objectName().toStdString());
    // Lets the close() in expectWhole delete the window too, so `w` must not be used after that
    // call. FrmLoading has no parent that would delete it otherwise.
    w->setAttribute(Qt::WA_DeleteOnClose);
    expectWhole(w);
  }
}

}  // namespace
}  // namespace quarvel::test
