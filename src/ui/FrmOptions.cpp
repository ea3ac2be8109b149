#include "ui/FrmOptions.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <tuple>

#include "core/codepage.h"
#include "core/files.h"
#include "core/options_form.h"
#include "ui/QtDialogs.h"
#include "ui/WidgetKit.h"

namespace quarvel::ui {
namespace {

// Programs on this system mostly have no extension, so every file shows first;
// the .exe entry stays for Windows programs run through an emulation layer.
const char* const kProgramFilter = "All files (*)|*|Executable files (*.exe)|*.exe";

// What the "Execution Arguments:" boxes pass to the program they belong to.
const char* const kArgumentsHint = "$f = image, $d = its folder";
const char* const kArgumentsTip =
    "Arguments for the program, separated by blanks; quotes keep blanks together.\n"
    "$f stands for the full path of the image just built, $d for the folder it lies in\n"
    "(after a PogoNES directory build both stand for that directory).\n"
    "Example: -fullscreen \"$f\"";
const char* const kOptionsWhatsThis =
    "The options of Quarvel, written when you press Done.\n\n"
    "After a build the emulator and the flashing program start when their boxes are ticked. "
    "In their \"Execution Arguments:\" boxes, $f stands for the full path of the image just "
    "built and $d for the folder it lies in (after a PogoNES directory build both stand for "
    "that directory); put quotes around them to keep a path with blanks one argument.";

std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// A short text box beside its caption: the mark, the separator and the cart size.
QLineEdit* shortBox(QWidget* parent, const char* name) {
  auto* t = named<QLineEdit>(parent, name);
  t->setFixedWidth(designLength(56));
  return t;
}

}  // namespace

FrmOptions::FrmOptions(Session& session, UserDialogs& dialogs, ProgramRunner& runner,
                       QWidget* parent)
    // No title-bar buttons: the dialog closes through "Done" or "Cancel" only.
    : QDialog(parent, Qt::Dialog | kTitleOnly),
      s_(session),
      ui_(dialogs, static_cast<QWidget*>(this)),
      runner_(runner),
      program_(toPath(QCoreApplication::applicationFilePath())) {
  setObjectName("FrmOptions");
  setWindowTitle(QStringLiteral("Options"));
  setModal(true);
  useDesignFont(this);
  showFocusOnViews(this);
  buildControls();
  setFixedSize(sizeHint().expandedTo(designSize(479, 334)));
  load();
}

namespace {

// An option's caption, as the table of options gives it.
QString captionOf(const char* key) { return QString::fromLatin1(findOption(key)->caption); }

// The check box of an option, named by its key.
QCheckBox* optionBox(QWidget* parent, const char* key) {
  return withText<QCheckBox>(parent, key, captionOf(key));
}

}  // namespace

void FrmOptions::buildControls() {
  // Laid out by Qt rather than by pixel, so no caption is cut whatever the
  // desktop's font; the window keeps at least its designed size.
  auto* programs = new QGridLayout;
  programs->setVerticalSpacing(2);
  cEmu = optionBox(this, "cEmu");
  tEmu = named<QLineEdit>(this, "tEmu");
  Command2 = withText<QPushButton>(this, "Command2", QStringLiteral("..."));
  Label3 = withText<QLabel>(this, "Label3", captionOf("tArgu1"));
  tArgu1 = named<QLineEdit>(this, "tArgu1");
  cFlash = optionBox(this, "cFlash");
  tFlash = named<QLineEdit>(this, "tFlash");
  Command4 = withText<QPushButton>(this, "Command4", QStringLiteral("..."));
  Label4 = withText<QLabel>(this, "Label4", captionOf("tArgu2"));
  tArgu2 = named<QLineEdit>(this, "tArgu2");
  int row = 0;
  for (auto [box, path, choose, label, args] :
       {std::tuple{cEmu, tEmu, Command2, Label3, tArgu1},
        std::tuple{cFlash, tFlash, Command4, Label4, tArgu2}}) {
    programs->addWidget(box, row++, 0, 1, 3);
    programs->addWidget(path, row, 0, 1, 2);
    programs->addWidget(choose, row++, 2);
    programs->addWidget(label, row, 0);
    programs->addWidget(args, row++, 1, 1, 2);
    choose->setFixedWidth(designLength(28));
    if (row < 6) programs->setRowMinimumHeight(row++, 4);
  }
  // Paths change only through the "..." buttons, so a typing slip cannot break them.
  tEmu->setReadOnly(true);
  tFlash->setReadOnly(true);
  // The markers are worth nothing unless the user knows them.
  for (auto [label, args] : {std::pair{Label3, tArgu1}, std::pair{Label4, tArgu2}}) {
    args->setPlaceholderText(QString::fromUtf8(kArgumentsHint));
    args->setToolTip(QString::fromUtf8(kArgumentsTip));
    args->setWhatsThis(QString::fromUtf8(kArgumentsTip));
    label->setWhatsThis(QString::fromUtf8(kArgumentsTip));
  }
  setWhatsThis(QString::fromUtf8(kOptionsWhatsThis));

  auto* size = new QHBoxLayout;
  Label1 = withText<QLabel>(this, "Label1", captionOf("tsize"));
  tsize = shortBox(this, "tsize");
  Label2 = withText<QLabel>(this, "Label2", QStringLiteral("MBit"));
  size->addWidget(Label1);
  size->addWidget(tsize);
  size->addWidget(Label2);
  size->addStretch();
  cWarn = optionBox(this, "cWarn");
  cPad = optionBox(this, "cPad");
  cAlign = optionBox(this, "cAlign");
  cBlankSav = optionBox(this, "cBlankSav");
  cPreview = optionBox(this, "cPreview");
  auto* left = new QVBoxLayout;
  left->addLayout(programs);
  left->addSpacing(4);
  left->addLayout(size);
  left->addWidget(cWarn);
  left->addWidget(cPad);
  left->addWidget(cAlign);
  left->addWidget(cBlankSav);
  left->addWidget(cPreview);
  left->setSpacing(2);
  left->addStretch();

  // Marks and numbering, on the right.
  Frame2 = frame(this, "Frame2", captionOf("oMark"));
  oMark1 = withText<QRadioButton>(Frame2, "oMark1", QStringLiteral("Add mark before title"));
  oMark2 = withText<QRadioButton>(Frame2, "oMark2", QStringLiteral("Add mark after title"));
  oMark3 =
      withText<QRadioButton>(Frame2, "oMark3", QStringLiteral("Add mark as very last character"));
  oMark2->setChecked(true);
  Label5 = withText<QLabel>(Frame2, "Label5", captionOf("tMark"));
  tMark = shortBox(Frame2, "tMark");
  tMark->setText(QStringLiteral(" *"));
  auto* mark = new QGridLayout(Frame2);
  mark->setVerticalSpacing(1);
  mark->setContentsMargins(6, 2, 6, 4);
  mark->addWidget(oMark1, 0, 0, 1, 2);
  mark->addWidget(oMark2, 1, 0, 1, 2);
  mark->addWidget(oMark3, 2, 0, 1, 2);
  mark->addWidget(Label5, 3, 0);
  mark->addWidget(tMark, 3, 1);

  Frame3 = frame(this, "Frame3", QStringLiteral("Numbering options"));
  cNumPreFix = optionBox(Frame3, "cNumPreFix");
  lblblah = withText<QLabel>(Frame3, "lblblah", captionOf("tNumSep"));
  lblblah->setWordWrap(true);
  tNumSep = shortBox(Frame3, "tNumSep");
  auto* numbering = new QGridLayout(Frame3);
  numbering->setVerticalSpacing(1);
  numbering->setContentsMargins(6, 2, 6, 4);
  numbering->addWidget(cNumPreFix, 0, 0, 1, 2);
  numbering->addWidget(lblblah, 1, 0);
  numbering->addWidget(tNumSep, 1, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(Frame2);
  right->addWidget(Frame3);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addSpacing(8);
  top->addLayout(right);

  // What happens while ROMs are added, across the window.
  Frame4 = frame(this, "Frame4", QStringLiteral("While adding ROMs..."));
  auto* adding = new QGridLayout(Frame4);
  adding->setVerticalSpacing(1);
  adding->setContentsMargins(6, 2, 6, 4);
  const std::tuple<QCheckBox**, const char*, int, int> addingBoxes[] = {
      {&cAFol, "cAFol", 0, 0},     {&cDub, "cDub", 0, 1},   {&cPal, "cPal", 1, 0},
      {&cGNName, "cGNName", 1, 1}, {&cPBad, "cPBad", 2, 0}, {&cGNCode, "cGNCode", 2, 1},
      {&cMapper, "cMapper", 3, 0}};
  for (const auto& [box, name, r, c] : addingBoxes) {
    *box = optionBox(Frame4, name);
    adding->addWidget(*box, r, c);
  }
  adding->setColumnStretch(1, 1);

  cErrorMSG = optionBox(this, "cErrorMSG");

  Command5 =
      withText<QPushButton>(this, "Command5", QStringLiteral("Associations with .QVR files."));
  Command1 = withText<QPushButton>(this, "Command1", QStringLiteral("Done"));
  Command3 = withText<QPushButton>(this, "Command3", QStringLiteral("Cancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Command5);
  buttons->addStretch();
  buttons->addWidget(Command1);
  buttons->addWidget(Command3);
  for (QPushButton* b : {Command1, Command3}) b->setMinimumWidth(78);
  // Enter is "Done" wherever the focus is; no other button takes it.
  for (QPushButton* b : {Command2, Command3, Command4, Command5}) b->setAutoDefault(false);
  Command1->setDefault(true);

  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(8, 6, 8, 8);
  all->setSpacing(3);
  all->addLayout(top);
  all->addWidget(Frame4);
  all->addWidget(cErrorMSG);
  all->addSpacing(4);
  all->addLayout(buttons);

  // Every check-box option has its box, named by its key.
  for (const OptionSpec& o : optionSpecs())
    if (o.kind == OptionKind::Check) checks_.emplace_back(o.key, findChild<QCheckBox*>(o.key));

  connect(cEmu, &QCheckBox::toggled, this, [this] { shade(cEmu, {tEmu, tArgu1}); });
  connect(cFlash, &QCheckBox::toggled, this, [this] { shade(cFlash, {tFlash, tArgu2}); });
  connect(Command2, &QPushButton::clicked, this,
          [this] { chooseProgram(tEmu, "Select Emulator's .exe file"); });
  connect(Command4, &QPushButton::clicked, this,
          [this] { chooseProgram(tFlash, "Select Flashers's .exe file"); });
  connect(Command1, &QPushButton::clicked, this, [this] { onDone(); });
  // Cancel, like Esc, closes without writing anything.
  connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
  connect(Command5, &QPushButton::clicked, this, [this] { onAssociate(); });
}

void FrmOptions::shade(QCheckBox* box, std::initializer_list<QLineEdit*> texts) {
  for (QLineEdit* t : texts) shadeBox(t, box->isChecked());
}

void FrmOptions::load() {
  // Every opening reads the file again, so values edited by hand show at once.
  const OptionCache form = loadOptionsForm(s_.paths.quarvelIni());
  for (const auto& [key, box] : checks_) box->setChecked(*form.get(key) != "0");
  shade(cEmu, {tEmu, tArgu1});
  shade(cFlash, {tFlash, tArgu2});
  (form.oMark == 0 ? oMark1 : form.oMark == 2 ? oMark3 : oMark2)->setChecked(true);
  tEmu->setText(fromPath(form.tEmu));
  tFlash->setText(fromPath(form.tFlash));
  tsize->setText(qs(form.tsize));
  tArgu1->setText(qs(form.tArgu1));
  tArgu2->setText(qs(form.tArgu2));
  // The marks go into titles, which are single-byte text.
  tMark->setText(qs(cp1252ToUtf8(form.tMark)));
  tNumSep->setText(qs(cp1252ToUtf8(form.tNumSep)));
}

void FrmOptions::chooseProgram(QLineEdit* box, const char* title) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Open;
  request.title = title;
  request.filter = kProgramFilter;
  // The dialog starts where the current program lies.
  if (!box->text().isEmpty()) request.initialDir = toPath(box->text()).parent_path();
  if (const auto chosen = ui_.chooseFile(request)) box->setText(fromPath(*chosen));
}

OptionCache FrmOptions::formFromControls() const {
  OptionCache form;
  for (const auto& [key, box] : checks_) form.set(key, box->isChecked() ? "1" : "0");
  form.oMark = oMark1->isChecked() ? 0 : oMark2->isChecked() ? 1 : 2;
  form.tEmu = toPath(tEmu->text()).native();
  form.tFlash = toPath(tFlash->text()).native();
  form.tsize = utf8(tsize->text());
  form.tArgu1 = utf8(tArgu1->text());
  form.tArgu2 = utf8(tArgu2->text());
  form.tMark = utf8ToCp1252(utf8(tMark->text()));
  form.tNumSep = utf8ToCp1252(utf8(tNumSep->text()));
  return form;
}

void FrmOptions::onDone() {
  try {
    saveOptionsForm(s_, formFromControls());
  } catch (const FileError& e) {
    // Nothing was written and the dialog stays open, so the choices are not lost.
    ui_.message(std::string("The options could not be saved: ") + e.what());
    return;
  }
  accept();
}

void FrmOptions::onAssociate() {
  const AssociationResult r =
      AssociateExtension(".QVR", program_, true, desktopDataHome(), runner_);
  ui_.message(associationReport(r, kAssociationsSet));
}

}  // namespace quarvel::ui
