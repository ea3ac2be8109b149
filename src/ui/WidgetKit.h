// The small construction helpers every window builds its controls with. The
// windows are laid out by design units that grow with the desktop's font, and every control carries
// the object name the program and its tests find it by.
#pragma once

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>

#include "core/paths.h"

class QAction;
class QMenu;

namespace quarvel::ui {

// UTF-8 text, as the domain keeps it, for Qt.
QString qs(const std::string& s);

// ---- Title bars -------------------------------------------------------------
// A title and no buttons: the window closes through its own controls only.
inline constexpr Qt::WindowFlags kTitleOnly = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
// A title and the close box.
inline constexpr Qt::WindowFlags kTitleAndClose = kTitleOnly | Qt::WindowCloseButtonHint;
// A title, the window menu and the close box, but no minimise or maximise: the
// windows have a fixed size.
inline constexpr Qt::WindowFlags kTitleMenuAndClose = kTitleAndClose | Qt::WindowSystemMenuHint;

// ---- Window set-up ----------------------------------------------------------
// The windows were designed at an 8-point font, their coordinates in its units.
// A larger desktop font makes them larger by the ratio of its line height to
// the 8-point font's, so every caption fits its place; at 8 points and below
// the design stands as drawn. Read from the application's font at each call.
double designScale();
int designLength(int designUnits);
QRect designRect(QRect designUnits);
QSize designSize(int width, int height);
// Sets the desktop's font on a window (`base`, or the application's), never
// smaller than the 8-point design font. Returns the font set.
QFont useDesignFont(QWidget* window);
QFont useDesignFont(QWidget* window, QFont base);
// The program's icon (the cartridge of the desktop entry), for the main window
// and the application, so that every window shows it.
QIcon programIcon();
// A window opened over another shows that one's icon.
void useOwnerIcon(QWidget* window, const QWidget* owner);
// ... and, for a dialog that belongs to it, its font as well.
void useOwnerIconAndFont(QWidget* window, const QWidget* owner);
// The tool windows of the main window: they go when closed, carry the main
// window's icon and the desktop's font.
void setUpToolWindow(QWidget* window, const QWidget* owner, const char* name, const QString& title);
// ... and reopen where the user left them (rememberPlace), in the settings of `paths`.
void setUpToolWindow(QWidget* window, const QWidget* owner, const char* name, const QString& title,
                     const Paths& paths);
// The section of "Selvane.ini" that keeps the tool windows' places, one key per
// window (its object name): "x,y,width,height", the position of its frame and
// the size of its inside.
inline constexpr const char* kPlacesSection = "places";
// A window that was moved (or resized) is kept where it was when it is hidden,
// and the next one of its name opens there: at the same position, and at the
// same size when it can be resized. Only when that place lies wholly on the
// screens there are now; otherwise (a screen gone, a smaller desktop) it opens
// where it was going to, as does one that was never moved. Call it once, at
// construction, after setting the object name.
void rememberPlace(QWidget* window, const Paths& paths);
// Centres a window of its final size on the primary screen, or on its owner.
void centreOnScreen(QWidget* window);
void centreOnOwner(QWidget* window, const QWidget* owner);

// Every list, table and tree of the window shows a ring while it has the
// focus, empty or not, so a keyboard user sees where the keys go. The views are
// found when the window is first shown; call it once, at construction.
void showFocusOnViews(QWidget* window);
// Esc closes the window, as it closes the dialogs.
void closeOnEscape(QWidget* window);

// Long work disables the controls that started it, and a disabled control
// loses the focus: this gives it back to the control of `window` that had it
// when the work began, once the work is over.
class FocusKeeper {
 public:
  explicit FocusKeeper(const QWidget* window);
  ~FocusKeeper();
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  QPointer<QWidget> had_;
};

// ---- Controls ---------------------------------------------------------------
// A new control of `parent` with its object name, for a window laid out by Qt.
template <typename W>
W* named(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// ... at its designed place (in design units, see designScale).
template <typename W>
W* place(QWidget* parent, const char* name, QRect geometry) {
  W* w = named<W>(parent, name);
  w->setGeometry(designRect(geometry));
  return w;
}

// ... with its text (a caption, a button's face), laid out by Qt.
template <typename W>
W* withText(QWidget* parent, const char* name, const QString& text) {
  W* w = named<W>(parent, name);
  w->setText(text);
  return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A one-line label that never cuts its text at the edge: a text too long for it
// ends in "…" (or loses its middle, for paths) and shows whole as the tool tip.
// text() stays the whole text.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);
  // Hides QLabel::setText, so the tool tip follows every text set through this class.
  void setText(const QString& text);
  // What the label shows in its width.
  QString shownText() const;
  // The font the text is drawn in: the label's own, or a smaller one while the
  // texts of a shared row need it (shareRow).
  QFont drawnFont() const;

  // Two labels placed side by side on one row, `left`'s text against the row's
  // start and `right`'s against its end, so that they never read as one word.
  // On every text set, the border between them moves to where the texts leave
  // room, keeping a space's width between them; when that is not enough, both
  // are drawn up to a fifth smaller. Only texts too long even then keep the
  // places they were given and end in "…".
  static void shareRow(ElidedLabel* left, ElidedLabel* right);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateTip();
  void fitRow();
  Qt::TextElideMode mode_;
  // While sharing a row: the other label, which of the two this one is, the
  // places both were given, and how much smaller the texts are drawn.
  ElidedLabel* partner_ = nullptr;
  bool leftOfRow_ = false;
  QRect leftPlace_, rightPlace_;
  double shrink_ = 1.0;
};

ElidedLabel* elidedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                         Qt::TextElideMode mode = Qt::ElideRight);

// Whether Enter presses a push button that has the focus: as Qt decides (only in
// a dialog), or never, so that a click or Space is the only way.
enum class AutoDefault { AsQt, Off };
QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry,
                    AutoDefault enter = AutoDefault::AsQt);
// The text given as Latin-1.
QPushButton* button(QWidget* parent, const char* name, const char* text, QRect geometry,
                    AutoDefault enter = AutoDefault::AsQt);

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, QRect geometry);

// A titled frame the controls are placed in by position. Its border runs through
// the middle of the title, not below it as in most styles: there a first row of
// controls placed half a line below the frame's top would cross the border.
// The frame draws itself; a style sheet could do the same, but it takes over
// the polishing and painting of every control inside, at a cost paid at start.
class PlacedFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  // The title; unlike QGroupBox::setTitle it keeps the contents inside the border.
  void setCaption(const QString& title);
  // Where the title is drawn; the border leaves it out.
  QRect titleRect() const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr int kTitleLeft = 6, kTitlePadding = 4;
  int borderTop() const;
  // Inside the border, for whoever asks where the contents go.
  void fitContents();
};

// A progress strip filled from its start in one solid colour, over the style's
// own groove (most styles shade the filled part; this one keeps it flat).
class SolidProgressBar : public QProgressBar {
 public:
  SolidProgressBar(QWidget* parent, QColor fill) : QProgressBar(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// A titled frame (a PlacedFrame) the controls inside it are placed in.
QGroupBox* frame(QWidget* parent, const char* name, const QString& title, QRect geometry);
// The title given as Latin-1.
QGroupBox* frame(QWidget* parent, const char* name, const char* title, QRect geometry);
// ... laid out by Qt.
QGroupBox* frame(QWidget* parent, const char* name, const QString& title);

// A text box that stands for an option which is off shows the window's
// background instead of a text box's, in the colours of the desktop's palette
// (grey and white on a light one); `on` gives it its text box colour back.
void shadeBox(QLineEdit* box, bool on);

// A text box only the program fills: a path chosen by browsing or from the settings.
QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect geometry);

// ---- Menus ------------------------------------------------------------------
// Whether a menu shows its commands' tool tips, such as why one is not available yet.
enum class ToolTips { Hidden, Shown };
QAction* action(QMenu* menu, const char* name, const QString& text);
QMenu* submenu(QMenu* menu, const char* name, const QString& title,
               ToolTips tips = ToolTips::Hidden);
// A menu of its own: one that pops up from a button or a list, or one added to
// a menu bar later.
QMenu* popupMenu(QWidget* owner, const char* name, const QString& title,
                 ToolTips tips = ToolTips::Hidden);

}  // namespace quarvel::ui
