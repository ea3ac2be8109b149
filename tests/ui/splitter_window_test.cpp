// The compilation splitter window: the remembered image, listing, checking and
// extracting, and its Tools menu entry.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <cctype>

#include "core/biglist.h"
#include "core/crc32.h"
#include "core/files.h"
#include "core/ini.h"
#include "splitter/image_fixtures.h"
#include "ui/FrmSplitter.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// The order of the members matters. The image path is computed from home, so home must come first.
// The window is declared after home and dialogs, so it is destroyed before them and never outlives
// the dialogs it was built with.
class SplitterWindowTest : public ::testing::Test {
 protected:
  TempHome home;
  ScriptedDialogs dialogs;
  std::unique_ptr<ui::FrmSplitter> window;
  fs::path image = home.root() / "images" / "compilation.gba";
  // Each ROM is a 16-byte iNES header plus its data, so the first two are 16400 bytes long and the
  // third is 32784. The differing arguments keep the three contents apart, so that extracting the
  // wrong row would show up in a comparison.
  std::vector<Bytes> roms = {nesRom(0, false, 16384, 1), nesRom(1, false, 16384, 2),
                             nesRom(2, false, 32768, 3)};

  // The second title is padded with spaces on purpose. The tests expect plain "Beta" both in the
  // list and in the suggested file name, so a change that stops trimming it fails there.
  void SetUp() override {
    writeFile(image,
              newLayoutImage(emulatorImage("8"), {built("Alpha", roms[0]), built(" Beta ", roms[1]),
                                                  built("Gamma", roms[2])}));
  }
  // The setting has to be written before the window is made, because the window already shows the
  // remembered path once constructed. Calling this again builds the new window first and only then
  // destroys the old one.
  void open(const std::string& remembered) {
    WriteINI(selvane(), "eater", "file", remembered);
    window = std::make_unique<ui::FrmSplitter>(home.paths(), dialogs);
  }
  fs::path selvane() const { return home.configDir() / "Selvane.ini"; }

  // Finds a control by its object name, so renaming a control breaks the tests at run time and not
  // at compile time. ADD_FAILURE is used because the ASSERT macros can't return from a function
  // that has a result; the null pointer is still handed back after the failure is recorded.
  template <typename T>
  T* get(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no control " << name;
    return w;
  }
  std::string text(const char* label) const { return get<QLabel>(label)->text().toStdString(); }
  // The slots run inside click(), so results can be checked on the next line, and answers to
  // dialogs must be queued before it. It works on a window that was never shown, which most of
  // these tests rely on.
  void click(const char* name) { get<QPushButton>(name)->click(); }
  std::vector<std::string> rows() const {
    std::vector<std::string> r;
    auto* list = get<QListWidget>("List1");
    for (int i = 0; i < list->count(); ++i) r.push_back(list->item(i)->text().toStdString());
    return r;
  }
  // Ticks the box without selecting the row. Rows count from 0 and the row must exist, so the list
  // has to be made first.
  void check(int row) { get<QListWidget>("List1")->item(row)->setCheckState(Qt::Checked); }
};

TEST_F(SplitterWindowTest, OpensOnTheRememberedImageAndStoresTheImageWhenClosed) {
  // Both ways of closing must store the path. The second pass calls open() again, which puts the
  // first image back in the INI file, so a value left by the first pass can't satisfy the last
  // check.
  for (const bool byDone : {true, false}) {
    open(image.string());
    EXPECT_EQ(window->windowTitle().toStdString(), "Dovrenn");
    EXPECT_EQ(text("lblfile"), image.string());
    // isHidden() is true for a control that was itself hidden. isVisible() would prove nothing
    // here, since the window is not shown yet and all its children count as invisible.
    for (const char* hidden : {"Text1", "Command1", "Command7"})
      EXPECT_TRUE(get<QWidget>(hidden)->isHidden()) << hidden;
    window->show();
    // Text1 is hidden but still carries the path: changing its text updates the label at once, and
    // the tests use it to choose an image without a dialog.
    get<QLineEdit>("Text1")->setText(QStringLiteral("/elsewhere/other.gba"));
    EXPECT_EQ(text("lblfile"), "/elsewhere/other.gba");
    if (byDone) {
      click("Command3");
    } else {
      window->close();  // the close box
    }
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ReadINI(selvane(), "eater", "file"), "/elsewhere/other.gba");
  }
}

TEST_F(SplitterWindowTest, ALongImagePathLosesItsMiddleInsideTheWindow) {
  open(image.string());
  window->show();
  // This makes a path of 110 characters (25 + 60 + 25), with the long run in the middle, so both a
  // useful start and the file name stand outside the part to be cut.
  const QString deep = QStringLiteral("/media/cart/compilations/") + QString(60, QChar('n')) +
                       QStringLiteral("/nested folders/final.gba");
  get<QLineEdit>("Text1")->setText(deep);
  // The lookup goes through QLabel, and the cast then reaches shownText(), which belongs to the
  // derived label. The assertion stops the test before a null pointer is used.
  auto* label = dynamic_cast<ui::ElidedLabel*>(get<QLabel>("lblfile"));
  ASSERT_NE(label, nullptr);
  // text() must stay whole while only shownText() is shortened, so code that reads the label still
  // gets a usable path. U+2026 below is the ellipsis character that marks the cut.
  EXPECT_EQ(label->text(), deep);
  EXPECT_LE(label->x() + label->width(), window->width());
  EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("final.gba")));
  EXPECT_TRUE(label->shownText().contains(QChar(0x2026)));
  // Measured with the label's own font, so the check holds whatever font the platform supplies.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->width());
  EXPECT_EQ(label->toolTip(), deep);
}

TEST_F(SplitterWindowTest, MakeListThenExtractTheCheckedRoms) {
  open(image.string());
  click("Command8");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(text("lblver"), "Version 8 found.");
  EXPECT_TRUE(window->SplitRoms()[2].data == roms[2]);

  click("Command2");  // nothing checked: nothing asked
  EXPECT_TRUE(dialogs.fileRequests().empty());

  // Row 1 is Beta, the second ROM, so the file written below must equal roms[1].
  check(1);
  const fs::path out = home.root() / "out" / "b.nes";
  fs::create_directories(out.parent_path());
  dialogs.queueFile(out);
  click("Command2");
  // Exactly one request in total also proves that the click with nothing checked added none.
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  // The suggestion is the trimmed title plus ".nes" in the image's folder. The queued answer names
  // another folder and file, and the ROM must go where the answer says.
  EXPECT_EQ(dialogs.fileRequests()[0].initialFile, "Beta.nes");
  EXPECT_EQ(dialogs.fileRequests()[0].initialDir, image.parent_path());
  EXPECT_TRUE(ReadWholeFile(out) == roms[1]);

  // Row 1 is already checked at this point and must stay so: the button checks the whole list, it
  // doesn't toggle it.
  click("Command5");
  auto* list = get<QListWidget>("List1");
  for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
}

TEST_F(SplitterWindowTest, AShortEmulatorsImageListsEveryRomAndExtractsTheFilesAsAdded) {
  // Version 2 is 13492 bytes long; the ROM file was longer than its iNES header
  // says, and the build followed it with zeros.
  const Bytes longer = nesRom(1, false, 16384, 4) + "trailer" + Bytes(9, '\0');
  writeFile(image,
            newLayoutImage(emulatorImage("", 13492),
                           {built("Alpha", roms[0]), built("Longer", longer + Bytes(200, '\0')),
                            built("Gamma", roms[2])}));
  BigListEntry known;
  // The checksum leaves out the 16-byte iNES header. The file is 16400 + 7 + 9 = 16416 bytes, so
  // it covers 16400 of them. The nine closing zeros run straight into the 200 zeros of the build,
  // so the bytes alone can't show where the file ends; the known checksum can.
  std::string crc = CrcText(crc32Of(CrcTable(), longer.data() + 16, longer.size() - 16));
  // The entry is stored in lower case, and the ROM must still be recognised. The cast matters
  // because std::tolower is undefined for negative char values.
  for (char& c : crc) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  known.Crc.set(crc);
  const BigList database({known});
  WriteINI(selvane(), "eater", "file", image.string());
  // Built by hand because open() passes no database. The setting is written first here too, for
  // the same reason as there.
  window = std::make_unique<ui::FrmSplitter>(home.paths(), dialogs, nullptr, &database);
  click("Command8");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Longer", "Gamma"}));
  // Named by its length, as the main window names that emulator's file.
  EXPECT_EQ(text("lblver"), "Version 2 found.");
  EXPECT_TRUE(dialogs.messages().empty());
  check(1);
  const fs::path out = home.root() / "out" / "Longer.nes";
  fs::create_directories(out.parent_path());
  dialogs.queueFile(out);
  click("Command2");
  // All 16416 bytes must come back: the trailer and its nine zeros are kept, the 200 zeros of the
  // build are dropped.
  EXPECT_TRUE(ReadWholeFile(out) == longer);
}

TEST_F(SplitterWindowTest, AnImageOfHeadersWithAnOldVersionTextIsListedByItsHeaders) {
  // The version text "7" also appears in the old-layout test below, where listing ends in an error
  // message. Here the ROMs have headers, and both must be listed without one, so the text alone
  // must not decide how the image is read.
  writeFile(image, newLayoutImage(emulatorImage("7", 54832),
                                  {built("Alpha", roms[0]), built("Beta", roms[1])}));
  open(image.string());
  click("Command8");
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(text("lblver"), "Version 7 found.");
}

TEST_F(SplitterWindowTest, ARomWhoseHeaderLiesAboutItsLengthIsMarkedInTheList) {
  NewEntry lying = built("Beta", roms[1]);
  // Only the header is falsified: a 32-byte name (4 letters and 28 zeros) and a length of 16400 +
  // 512 = 16912. The data keeps its 16400 bytes, so Gamma's header still stands where the data
  // ends, and Gamma must be found despite the wrong length.
  lying.header =
      rawHeader(std::string("Beta") + std::string(28, '\0'), int32_t(roms[1].size()) + 512);
  writeFile(image, newLayoutImage(emulatorImage("8"),
                                  {built("Alpha", roms[0]), lying, built("Gamma", roms[2])}));
  open(image.string());
  click("Command8");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  auto* list = get<QListWidget>("List1");
  for (int i = 0; i < list->count(); ++i) {
    // The comparison covers both directions: for row 1 isNull() must be false, for rows 0 and 2 it
    // must be true. So the honest ROMs must carry neither icon nor tooltip.
    EXPECT_EQ(list->item(i)->icon().isNull(), i != 1) << i;
    EXPECT_EQ(list->item(i)->toolTip().isEmpty(), i != 1) << i;
  }
  EXPECT_EQ(list->item(1)->toolTip().toStdString(),
            "its header states a length of 16912 bytes, but the next ROM's header stands 16400 "
            "bytes after its start");
}

TEST_F(SplitterWindowTest, MakeListWithoutAnImageBrowsesFirst) {
  open("");
  click("Command8");  // cancelled: nothing happens
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].kind, FileDialogRequest::Open);
  EXPECT_EQ(dialogs.fileRequests()[0].filter, "GBA Files|*.GBA|All Files|*.*");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(text("lblver"), "");

  // The same button now gets an answer, and one click does everything: it takes the file, shows
  // and stores its path, and goes on to list its three ROMs. The window is still open when the INI
  // file is read.
  dialogs.queueFile(image);
  click("Command8");
  EXPECT_EQ(text("lblfile"), image.string());
  EXPECT_EQ(ReadINI(selvane(), "eater", "file"), image.string());  // written at once
  EXPECT_EQ(rows().size(), 3u);
}

TEST_F(SplitterWindowTest, AFailedOldLayoutListingKeepsTheListShown) {
  open(image.string());
  click("Command8");
  const fs::path old = home.root() / "images" / "old.gba";
  writeFile(old, oldLayoutImage(emulatorImage("7"), "ab\r\n", {nesRom(0, false, 16, 1)}));
  // Switches the open window to the second image while the first one's rows are still listed, so a
  // failed listing has something to lose.
  get<QLineEdit>("Text1")->setText(QString::fromStdString(old.string()));
  click("Command8");
  EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"There was an error. Is it possible "
                                                          "that you selected the wrong version?"}));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // The label already names the new image's version, 7 instead of 8, although the rows still
  // belong to the first image. The version is therefore reported even when the listing fails.
  EXPECT_EQ(text("lblver"), "Version 7 found.");
}

class SplitterMenuTest : public WindowTest {};

TEST_F(SplitterMenuTest, TheToolsEntryShowsOneSplitterWindow) {
  startQuietly();
  // Written after the main window has started, yet the splitter shows it below. The path must
  // therefore be read when the splitter opens, not when the program starts.
  WriteINI(home.configDir() / "Selvane.ini", "eater", "file", "/images/last.gba");
  auto* entry = get<QAction>("m_romsplit");
  ASSERT_TRUE(entry->isEnabled());
  entry->trigger();
  // The second trigger comes while the first window is still open and must not add another one.
  entry->trigger();
  std::vector<ui::FrmSplitter*> open;
  // topLevelWidgets() also returns hidden windows and the main window, so both the type and the
  // visibility are tested.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<ui::FrmSplitter*>(w); s && s->isVisible()) open.push_back(s);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0]->findChild<QLabel*>("lblfile")->text().toStdString(), "/images/last.gba");
  // QPointer turns null by itself when the object is destroyed, so it can be asked about a window
  // that may be gone; a plain pointer could not.
  QPointer<ui::FrmSplitter> gone = open[0];
  open[0]->close();
  // The deletion is only posted by close(), and no event loop runs here to carry it out. This
  // delivers the pending deletions for all objects at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());  // closing ends the window
}

// The main window shows the version of the emulator chosen; the splitter, opening
// an image built from it, names the same one.
class SameVersionTest : public WindowTest {
 protected:
  // The version the main window shows for `emulatorFile`, and the splitter's
  // label for a compilation of that emulator and two ROMs.
  std::pair<std::string, std::string> versionsFor(const fs::path& emulatorFile) {
    start({{"files", "pnes", emulatorFile.string()}, {"options", "cErrorMSG", "1"}});
    const std::string shown = text("pnesv");
    const fs::path image = home.root() / "built.gba";
    // The image starts with the very bytes of the emulator file, so both windows judge the same
    // emulator, once alone and once with ROMs behind it.
    writeFile(image, newLayoutImage(ReadWholeFile(emulatorFile),
                                    {built("Alpha", nesRom(0, false, 16384, 1)),
                                     built("Beta", nesRom(1, false, 32768, 2))}));
    WriteINI(home.configDir() / "Selvane.ini", "eater", "file", image.string());
    ui::FrmSplitter splitter(home.paths(), dialogs);
    splitter.findChild<QPushButton*>("Command8")->click();
    // Makes sure the label read next belongs to a listing that succeeded. It is an EXPECT because
    // this function returns a value.
    EXPECT_EQ(splitter.findChild<QListWidget*>("List1")->count(), 2);
    return {shown, splitter.findChild<QLabel*>("lblver")->text().toStdString()};
  }
};

TEST_F(SameVersionTest, TheSplitterNamesTheVersionTheMainWindowShows) {
  // Release 8U1 by its length, though its text says another.
  const fs::path emulatorFile = home.root() / "pocketnes.gba";
  // The length 43304 and the text "7" disagree, and the length must win in both windows.
  writeFile(emulatorFile, emulatorImage("7", 43304));
  const auto [shown, label] = versionsFor(emulatorFile);
  // Checked against a fixed text first; comparing the two windows only with each other would also
  // pass if both were wrong in the same way.
  EXPECT_EQ(shown, "8U1");
  EXPECT_EQ(label, "Version " + shown + " found.");
}

TEST_F(SameVersionTest, TheRealPocketNes999IsNamedAlikeInBoth) {
  const fs::path real = test::realPocketNes();
  // The real image is not made by the tests, so its absence skips the test rather than failing it.
  if (!fs::exists(real)) GTEST_SKIP() << "the PocketNES 9.99 image is not at " << real.string();
  const auto [shown, label] = versionsFor(real);
  EXPECT_EQ(shown, "9.99");
  EXPECT_EQ(label, "Version 9.99 found.");
}

}  // namespace
}  // namespace quarvel::test
