#include "ui/DlgDir.h"

#include <sys/stat.h>

#include <QDir>
#include <cerrno>
#include <cstring>

#include "core/dir_picker.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// Where a picker opens when its tag remembers nothing: where the last one of this
// run was confirmed.
std::filesystem::path& lastConfirmed() {
  static std::filesystem::path dir;
  return dir;
}

}  // namespace

DlgDir::DlgDir(UserDialogs& dialogs, const std::filesystem::path& initialDir,
               const std::string& tag, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kTitleOnly),
      ui_(dialogs, static_cast<QWidget*>(this)),
      tag_(tag) {
  setObjectName("DlgDir");
  setWindowTitle(QStringLiteral("Select Directory"));
  setModal(true);
  useDesignFont(this);
  showFocusOnViews(this);

  tree_ = new FolderTree(this, "Dir1");
  tree_->setGeometry(designRect({8, 8, 264, 232}));
  // Enter confirms and Escape cancels, wherever the focus is.
  Command3 = button(this, "Command3", "New Dir", {8, 248, 80, 24}, AutoDefault::Off);
  Command2 = button(this, "Command2", "Okay", {108, 248, 80, 24});
  Command1 = button(this, "Command1", "Cancel", {192, 248, 80, 24}, AutoDefault::Off);
  Command2->setDefault(true);
  connect(Command3, &QPushButton::clicked, this, [this] { onNewDir(); });
  connect(Command2, &QPushButton::clicked, this, [this] { onOkay(); });
  connect(Command1, &QPushButton::clicked, this, [this] { reject(); });
  setFixedSize(designSize(280, 280));

  // The tree reads only the folders on the way, so it stands there before it shows.
  if (!tree_->setDirectory(initialDir) && !tree_->setDirectory(lastConfirmed()))
    tree_->setDirectory(toPath(QDir::homePath()));
  centreOnScreen(this);
}

DlgDir::~DlgDir() = default;

std::filesystem::path DlgDir::directory() const {
  const std::filesystem::path dir = tree_->directory();
  if (dir.empty()) return {};
  return directoryAnswer(dir);
}

void DlgDir::onOkay() {
  if (directory().empty()) return;  // nothing current: nothing to answer with
  lastConfirmed() = directory();
  accept();
}

void DlgDir::onNewDir() {
  const std::filesystem::path current = directory();
  if (current.empty()) return;
  const auto answer =
      ui_.input("Create New Dir",
                "Enter in the name of the dir you wish to create in '" + current.string() + "'");
  if (!answer || answer->empty()) return;
  const std::string& name = *answer;
  // One folder inside the current one, nothing else: no separator may lead elsewhere.
  if (name.find('/') != std::string::npos || name == "." || name == "..") {
    ui_.message("A directory cannot be named '" + name + "'. Enter a name without \"/\".");
    return;
  }
  const std::filesystem::path made = current / name;
  if (::mkdir(made.c_str(), 0777) != 0) {
    const int err = errno;
    ui_.message(err == EEXIST ? "'" + name + "' exists already in '" + current.string() + "'."
                              : "The directory '" + made.string() +
                                    "' could not be created: " + std::strerror(err) + ".");
    return;
  }
  // The tree stays where it was; the new folder shows among its children.
  tree_->rereadCurrent();
}

}  // namespace quarvel::ui
