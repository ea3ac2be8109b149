#include "ui/WidgetKit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <optional>

#include "core/ini.h"

// The icons are compiled into this static library; naming the resource here
// keeps the linker from dropping it.
static void initIconResource() { Q_INIT_RESOURCE(icons); }

namespace quarvel::ui {

QIcon programIcon() {
  static const QIcon icon = [] {
    initIconResource();
    // The window's own icon is for title bars and task switchers; docks and
    // launchers take the installed theme's, at every size. Each size given
    // here is decoded at start and sent to the display with every window
    // shown: one of 256 pixels cost the start 3 ms.
    // Read as the PNG it is: an icon read by file name first asks every image
    // plugin whether it knows the file, which loads them all.
    QImageReader reader(QStringLiteral(":/icons/quarvel-48.png"), "png");
    reader.setAutoDetectImageFormat(false);
    QIcon i;
    i.addPixmap(QPixmap::fromImage(reader.read()));
    return i;
  }();
  return icon;
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

namespace {

constexpr double kDesignPoints = 8.0;

QFont atLeastDesignSize(QFont f) {
  if (f.pointSizeF() > 0 && f.pointSizeF() < kDesignPoints) f.setPointSizeF(kDesignPoints);
  return f;
}

}  // namespace

double designScale() {
  const QFont desktop = atLeastDesignSize(QApplication::font());
  QFont design = desktop;
  design.setPointSizeF(kDesignPoints);
  const double ratio = QFontMetricsF(desktop).height() / QFontMetricsF(design).height();
  return std::max(1.0, ratio);
}

int designLength(int designUnits) { return qRound(designUnits * designScale()); }

QRect designRect(QRect r) {
  const double k = designScale();
  if (k == 1.0) return r;
  // Edges, not sizes, are scaled, so neighbours that touched still touch.
  const int left = qRound(r.x() * k), top = qRound(r.y() * k);
  const int right = qRound((r.x() + r.width()) * k), bottom = qRound((r.y() + r.height()) * k);
  return QRect(left, top, right - left, bottom - top);
}

QSize designSize(int width, int height) { return designRect(QRect(0, 0, width, height)).size(); }

QFont useDesignFont(QWidget* window) { return useDesignFont(window, QApplication::font()); }

QFont useDesignFont(QWidget* window, QFont base) {
  base = atLeastDesignSize(base);
  window->setFont(base);
  return base;
}

void useOwnerIcon(QWidget* window, const QWidget* owner) {
  if (owner) window->setWindowIcon(owner->windowIcon());
}

void useOwnerIconAndFont(QWidget* window, const QWidget* owner) {
  if (!owner) return;
  window->setWindowIcon(owner->windowIcon());
  window->setFont(owner->font());
}

void setUpToolWindow(QWidget* window, const QWidget* owner, const char* name,
                     const QString& title) {
  window->setObjectName(QString::fromLatin1(name));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(title);
  useOwnerIcon(window, owner);
  useDesignFont(window);
  closeOnEscape(window);
  showFocusOnViews(window);
}

void setUpToolWindow(QWidget* window, const QWidget* owner, const char* name, const QString& title,
                     const Paths& paths) {
  setUpToolWindow(window, owner, name, title);
  rememberPlace(window, paths);
}

namespace {

QString placeText(const QRect& r) {
  return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::optional<QRect> placeFrom(const std::string& text) {
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char(','));
  if (parts.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
  }
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return QRect(v[0], v[1], v[2], v[3]);
}

// Whether every pixel of `r` lies on the screens' available areas (beside the
// panels and docks), so no part of the window is out of reach.
bool onScreens(const QRect& r) {
  QRegion free;
  for (const QScreen* screen : QGuiApplication::screens()) free += screen->availableGeometry();
  return QRegion(r).subtracted(free).isEmpty();
}

// Puts the window at its remembered place when it is first shown (before it
// appears, after its own placing in its constructor), and keeps the place
// each time it is hidden: closed by the user or with the program.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QWidget* window, std::filesystem::path settings)
      : QObject(window), window_(window), settings_(std::move(settings)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_) return false;
    if (e->type() == QEvent::Show && !shown_) {
      shown_ = true;
      restore();
    } else if (e->type() == QEvent::ShowToParent && !opened_) {
      // Once shown: a dialog takes its place over its owner only in its own show handler.
      opened_ = place();
    } else if (e->type() == QEvent::Hide && opened_ && !e->spontaneous()) {
      keep();
    }
    return false;
  }

 private:
  QString key() const { return window_->objectName(); }
  bool resizable() const { return window_->minimumSize() != window_->maximumSize(); }
  QRect place() const { return QRect(window_->pos(), window_->size()); }

  void restore() {
    stored_ = ReadINI(settings_, kPlacesSection, key().toStdString());
    if (const auto r = placeFrom(stored_)) {
      const QSize size =
          resizable()
              ? r->size().expandedTo(window_->minimumSize()).boundedTo(window_->maximumSize())
              : window_->size();
      // The position is the frame's, which goes around the inside, where the
      // window system has given it one already.
      const QSize frame = window_->frameGeometry().size() - window_->size();
      if (onScreens(QRect(r->topLeft(), size + frame))) {
        window_->move(r->topLeft());
        if (size != window_->size()) window_->resize(size);
        remembered_ = true;
      }
    }
  }

  void keep() {
    const QRect now = place();
    // A window never moved opens where it is made to, so its owner's place rules.
    if (!remembered_ && now == *opened_) return;
    const QString text = placeText(now);
    if (text.toStdString() == stored_) return;
    stored_ = text.toStdString();
    remembered_ = true;
    WriteINI(settings_, kPlacesSection, key().toStdString(), stored_);
  }

  QWidget* window_;
  std::filesystem::path settings_;
  std::string stored_;
  std::optional<QRect> opened_;  // where it stood once shown
  bool shown_ = false;
  bool remembered_ = false;
};

}  // namespace

void rememberPlace(QWidget* window, const Paths& paths) {
  new PlaceKeeper(window, paths.selvaneIni());
}

void centreOnScreen(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

void centreOnOwner(QWidget* window, const QWidget* owner) {
  if (owner) window->move(owner->geometry().center() - window->rect().center());
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* l = place<QLabel>(parent, name, geometry);
  l->setText(text);
  return l;
}

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}

void ElidedLabel::setText(const QString& text) {
  QLabel::setText(text);
  if (partner_) {
    fitRow();
  } else {
    updateTip();
  }
}

QFont ElidedLabel::drawnFont() const {
  QFont f = font();
  if (shrink_ < 1.0 && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * shrink_);
  return f;
}

QString ElidedLabel::shownText() const {
  return QFontMetrics(drawnFont()).elidedText(text(), mode_, contentsRect().width());
}

void ElidedLabel::updateTip() { setToolTip(shownText() == text() ? QString() : text()); }

void ElidedLabel::shareRow(ElidedLabel* left, ElidedLabel* right) {
  left->partner_ = right;
  right->partner_ = left;
  left->leftOfRow_ = true;
  right->leftOfRow_ = false;
  for (ElidedLabel* l : {left, right}) {
    l->leftPlace_ = left->geometry();
    l->rightPlace_ = right->geometry();
  }
  left->fitRow();
}

void ElidedLabel::fitRow() {
  ElidedLabel* left = leftOfRow_ ? this : partner_;
  ElidedLabel* right = leftOfRow_ ? partner_ : this;
  const int rowLeft = leftPlace_.left();
  const int rowWidth = rightPlace_.right() + 1 - rowLeft;
  // The room a text takes in its label: its width and the label's margins.
  const auto need = [](const ElidedLabel* l, double k) {
    QFont f = l->font();
    if (k < 1.0 && f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * k);
    const QFontMetrics fm(f);
    return std::pair{fm.horizontalAdvance(l->text()) + l->width() - l->contentsRect().width(),
                     fm.horizontalAdvance(QLatin1Char(' '))};
  };
  double shrink = 1.0;
  int leftWidth = -1;
  for (const double k : {1.0, 0.95, 0.9, 0.85, 0.8}) {
    const auto [l, gap] = need(left, k);
    const int r = need(right, k).first;
    if (l + gap + r > rowWidth) continue;
    shrink = k;
    leftWidth = l + (rowWidth - l - r) / 2;  // the room to spare, half on each side
    break;
  }
  left->shrink_ = right->shrink_ = shrink;
  if (leftWidth < 0) {
    left->setGeometry(leftPlace_);
    right->setGeometry(rightPlace_);
  } else {
    left->setGeometry(rowLeft, leftPlace_.y(), leftWidth, leftPlace_.height());
    right->setGeometry(rowLeft + leftWidth, rightPlace_.y(), rowWidth - leftWidth,
                       rightPlace_.height());
  }
  for (ElidedLabel* l : {left, right}) {
    l->updateTip();
    l->update();
  }
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(drawnFont());
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  updateTip();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A style sheet or the desktop may give the labels their font after the texts.
  if (partner_ && event->type() == QEvent::FontChange) fitRow();
}

ElidedLabel* elidedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                         Qt::TextElideMode mode) {
  auto* l = new ElidedLabel(parent, mode);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(designRect(geometry));
  l->setText(text);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, QRect geometry,
                    AutoDefault enter) {
  auto* b = place<QPushButton>(parent, name, geometry);
  b->setText(text);
  if (enter == AutoDefault::Off) b->setAutoDefault(false);
  return b;
}

QPushButton* button(QWidget* parent, const char* name, const char* text, QRect geometry,
                    AutoDefault enter) {
  return button(parent, name, QString::fromLatin1(text), geometry, enter);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  auto* b = place<QCheckBox>(parent, name, geometry);
  b->setText(text);
  return b;
}

void PlacedFrame::setCaption(const QString& title) {
  setTitle(title);
  fitContents();
}

QRect PlacedFrame::titleRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics fm = fontMetrics();
  return {kTitleLeft, 0, fm.size(Qt::TextShowMnemonic, title()).width() + 2 * kTitlePadding,
          fm.height()};
}

void PlacedFrame::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);  // sets the style's own margins
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitContents();
}

void PlacedFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect title = titleRect();
  // The border as one open line that leaves the title out: clipping the title
  // out instead makes every edge a clipped, slower fill.
  const QRectF r = QRectF(rect().adjusted(0, borderTop(), -1, -1)).translated(0.5, 0.5);
  constexpr double radius = 2;
  QPainterPath border;
  border.moveTo(title.isEmpty() ? r.left() + radius : title.right() + 1, r.top());
  border.arcTo(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius, 90, -90);
  border.arcTo(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
  border.arcTo(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius, 270, -90);
  border.arcTo(r.left(), r.top(), 2 * radius, 2 * radius, 180, -90);
  border.lineTo(title.isEmpty() ? r.left() + radius : title.left(), r.top());
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  p.drawPath(border);
  style()->drawItemText(&p, title.adjusted(kTitlePadding, 0, -kTitlePadding, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                        isEnabled(), this->title(), QPalette::WindowText);
}

int PlacedFrame::borderTop() const { return fontMetrics().height() / 2; }

void PlacedFrame::fitContents() { setContentsMargins(1, borderTop() + 1, 1, 1); }

void SolidProgressBar::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionProgressBar opt;
  initStyleOption(&opt);
  p.drawControl(QStyle::CE_ProgressBarGroove, opt);
  const qint64 span = qint64(maximum()) - minimum();
  if (span <= 0 || value() <= minimum()) return;
  const QRect inside = style()->subElementRect(QStyle::SE_ProgressBarContents, &opt, this);
  const int filled = int(inside.width() * double(qint64(value()) - minimum()) / double(span));
  p.fillRect(QRect(inside.left(), inside.top(), filled, inside.height()), fill_);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, QRect geometry) {
  auto* g = place<PlacedFrame>(parent, name, geometry);
  g->setCaption(title);
  return g;
}

QGroupBox* frame(QWidget* parent, const char* name, const char* title, QRect geometry) {
  return frame(parent, name, QString::fromLatin1(title), geometry);
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title) {
  auto* g = named<QGroupBox>(parent, name);
  g->setTitle(title);
  return g;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* t = place<QLineEdit>(parent, name, geometry);
  t->setReadOnly(true);
  return t;
}

QAction* action(QMenu* menu, const char* name, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

namespace {

QMenu* nameMenu(QMenu* m, const char* name, ToolTips tips) {
  m->setObjectName(QString::fromLatin1(name));
  if (tips == ToolTips::Shown) m->setToolTipsVisible(true);
  return m;
}

}  // namespace

QMenu* submenu(QMenu* menu, const char* name, const QString& title, ToolTips tips) {
  return nameMenu(menu->addMenu(title), name, tips);
}

QMenu* popupMenu(QWidget* owner, const char* name, const QString& title, ToolTips tips) {
  return nameMenu(new QMenu(title, owner), name, tips);
}

namespace {

// Drawn over a view (above its viewport), so it shows on an empty list too.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QAbstractItemView* view) : QWidget(view), view_(view) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    raise();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Resize:
        setGeometry(view_->rect());
        raise();
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        update();
        break;
      default:
        break;
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    if (!view_->hasFocus()) return;
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), 2);
    p.setPen(pen);
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }

 private:
  QAbstractItemView* view_;
};

class FocusRingInstaller : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      for (auto* view : static_cast<QWidget*>(watched)->findChildren<QAbstractItemView*>())
        if (!view->findChild<QWidget*>(QStringLiteral("focusRing"), Qt::FindDirectChildrenOnly))
          new FocusRing(view);
    }
    return false;
  }
};

}  // namespace

void showFocusOnViews(QWidget* window) {
  window->installEventFilter(new FocusRingInstaller(window));
}

void closeOnEscape(QWidget* window) {
  auto* esc = new QAction(window);
  esc->setObjectName(QStringLiteral("actEscape"));
  esc->setShortcut(QKeySequence(Qt::Key_Escape));
  esc->setShortcutContext(Qt::WindowShortcut);
  window->addAction(esc);
  QObject::connect(esc, &QAction::triggered, window, &QWidget::close);
}

FocusKeeper::FocusKeeper(const QWidget* window) : had_(window->window()->focusWidget()) {}

FocusKeeper::~FocusKeeper() {
  if (had_ && had_->isEnabled() && had_->isVisible()) had_->setFocus(Qt::OtherFocusReason);
}

void shadeBox(QLineEdit* box, bool on) {
  // From the palette the box would have by itself, so a palette change of the
  // desktop is followed the next time the box is shaded.
  const QPalette desktop = box->parentWidget() ? box->parentWidget()->palette() : QPalette();
  QPalette p = box->palette();
  p.setColor(QPalette::Base, desktop.color(on ? QPalette::Base : QPalette::Window));
  p.setColor(QPalette::Text, desktop.color(on ? QPalette::Text : QPalette::WindowText));
  box->setPalette(p);
}

}  // namespace quarvel::ui
