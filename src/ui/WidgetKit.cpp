#include "ui/WidgetKit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>

// The icons are compiled into this static library; naming the resource here
// keeps the linker from dropping it.
static void initIconResource() { Q_INIT_RESOURCE(icons); }

namespace quarvel::ui {

QIcon programIcon() {
  static const QIcon icon = [] {
    initIconResource();
    QIcon i;
    i.addFile(QStringLiteral(":/icons/quarvel-48.png"), QSize(48, 48));
    i.addFile(QStringLiteral(":/icons/quarvel-256.png"), QSize(256, 256));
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
  updateTip();
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), mode_, contentsRect().width());
}

void ElidedLabel::updateTip() { setToolTip(shownText() == text() ? QString() : text()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                        shownText(), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  updateTip();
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

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, QRect geometry) {
  auto* g = place<QGroupBox>(parent, name, geometry);
  g->setTitle(title);
  // The controls of a placed frame sit a line's half below its top, so the
  // border runs through the middle of the title, not under it: styles that set
  // the border below the title would cut through the first row of controls.
  // A style sheet stops the window's font size from reaching the controls
  // inside, so the sheet names it.
  g->setStyleSheet(
      QStringLiteral(
          "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
          " left: 6px; padding: 0 2px; }"
          "QGroupBox, QGroupBox * { font-size: %1pt; }")
          .arg(parent->font().pointSizeF()));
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

QMenu* submenu(QMenuBar* bar, const char* name, const QString& title, ToolTips tips) {
  return nameMenu(bar->addMenu(title), name, tips);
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
