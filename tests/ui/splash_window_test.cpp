// The splash picture in the main window: the "Splash Screen" box, the picker,
// the converter window it starts, and the RAW viewer of the Tools menu.
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/files.h"
#include "splash/bmp.h"
#include "splash/convert.h"
#include "splash/viewer.h"
#include "ui/FrmPicConvert.h"
#include "ui/FrmRAWView.h"
#include "ui/PictureLoader.h"
#include "window_fixture.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;

// An option that is off shades its boxes in the window's colour, an option
// that is on gives them a text box's: grey and white on a light palette.
QColor offColour() { return QApplication::palette().color(QPalette::Window); }
QColor onColour() { return QApplication::palette().color(QPalette::Base); }

class SplashTest : public WindowTest {
 protected:
  void SetUp() override { startQuietly(); }

  QCheckBox* box() const { return get<QCheckBox>("cSplash"); }
  QLineEdit* path() const { return get<QLineEdit>("tSplash"); }
  QWidget* button() const { return get<QWidget>("bSplash"); }
  QColor background() const { return path()->palette().color(QPalette::Base); }
  fs::path pics() const { return home.root() / "pics"; }

  // A PNG the converter's decoder reads: `w`x`h` of one colour.
  fs::path png(const std::string& name, int w, int h, QColor colour) const {
    fs::create_directories(pics());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const fs::path p = pics() / name;
    EXPECT_TRUE(image.save(QString::fromStdString(p.string()), "PNG"));
    return p;
  }
  // Runs the event loop until no converter window is left.
  void waitForConverters() {
    for (int i = 0; i < 100 && !window->findChildren<ui::FrmPicConvert*>().isEmpty(); ++i)
      QTest::qWait(10);
    EXPECT_TRUE(window->findChildren<ui::FrmPicConvert*>().isEmpty());
  }
};

TEST_F(SplashTest, StartsUncheckedWithTheButtonAndGreyPathBoxDisabled) {
  EXPECT_FALSE(box()->isChecked());
  EXPECT_FALSE(button()->isEnabled());
  EXPECT_FALSE(path()->isEnabled());
  EXPECT_EQ(background(), offColour());
  // Disabled because the box is unticked, not as work still to come.
  EXPECT_NE(button()->toolTip(), QStringLiteral("Not available yet"));
}

TEST_F(SplashTest, TickingWithoutAFileOpensThePickerAndCountsTheSplash) {
  box()->click();  // the picker is cancelled
  ASSERT_EQ(dialogs.fileRequests().size(), 1u);
  EXPECT_EQ(dialogs.fileRequests()[0].filter, splash::kPickerFilter);
  EXPECT_TRUE(button()->isEnabled());
  EXPECT_TRUE(path()->isEnabled());
  EXPECT_EQ(background(), onColour());
  EXPECT_EQ(text("lblgrbyte"), "0.11mByte");  // 41064 + 76800 bytes

  // Taking the tick away with the path box still empty opens the picker too.
  box()->click();
  EXPECT_EQ(dialogs.fileRequests().size(), 2u);
  EXPECT_FALSE(box()->isChecked());
  EXPECT_FALSE(button()->isEnabled());
  EXPECT_FALSE(path()->isEnabled());
  EXPECT_EQ(background(), offColour());
  EXPECT_EQ(text("lblgrbyte"), "0.04mByte");
}

TEST_F(SplashTest, TickingWithAnExistingFileOpensNoPicker) {
  const fs::path raw = pics() / "splash.raw";
  writeFile(raw, Bytes(76800, '\0'));
  path()->setText(QString::fromStdString(raw.string()));
  box()->click();
  EXPECT_TRUE(dialogs.fileRequests().empty());
  EXPECT_TRUE(button()->isEnabled());
  box()->click();  // nor does taking the tick away
  EXPECT_TRUE(dialogs.fileRequests().empty());
  EXPECT_FALSE(button()->isEnabled());
}

TEST_F(SplashTest, PickingARawFileOfTheRightSizePutsItInThePathBox) {
  const fs::path raw = pics() / "Title.RaW";
  writeFile(raw, Bytes(76800, '\0'));
  dialogs.queueFile(raw);
  box()->click();
  EXPECT_EQ(path()->text().toStdString(), raw.string());
  EXPECT_EQ(ReadINI(home.ini(), "initdirs", "pic"), pics().string() + "/");
  EXPECT_TRUE(window->findChildren<ui::FrmPicConvert*>().isEmpty());

  // A short one is refused and the box keeps its path.
  const fs::path shorter = pics() / "short.raw";
  writeFile(shorter, Bytes(76799, '\0'));
  dialogs.queueFile(shorter);
  get<QPushButton>("bSplash")->click();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{splash::kRawSizeMessage});
  EXPECT_EQ(path()->text().toStdString(), raw.string());
}

TEST_F(SplashTest, PickingAPictureConvertsItAndPutsTheRawFileInThePathBox) {
  const fs::path picture = png("title.png", 100, 50, QColor(255, 0, 0));
  const fs::path raw = pics() / "title.raw";
  dialogs.queueFile(picture);       // the picker
  dialogs.queueAnswer(Answer::No);  // do not stretch
  dialogs.queueFile(raw);           // the save dialog
  box()->click();
  auto converters = window->findChildren<ui::FrmPicConvert*>();
  ASSERT_EQ(converters.size(), 1);
  EXPECT_TRUE(converters[0]->isVisible());
  EXPECT_EQ(converters[0]->source(), picture);
  waitForConverters();

  EXPECT_EQ(path()->text().toStdString(), raw.string());
  EXPECT_TRUE(box()->isChecked());
  EXPECT_EQ(dialogs.questions(), std::vector<std::string>{splash::kStretchQuestion});
  EXPECT_EQ(dialogs.fileRequests().back().initialFile, raw);
  const Bytes bytes = ReadWholeFile(raw);
  ASSERT_EQ(bytes.size(), 76800u);
  EXPECT_EQ(getLE16(bytes.data() + 2 * (240 * 49 + 99)), 31);  // red inside the picture
  EXPECT_EQ(getLE16(bytes.data() + 2 * (240 * 49 + 100)), 0);  // black beside it
  EXPECT_EQ(getLE16(bytes.data() + 2 * (240 * 50)), 0);        // and below it
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(SplashTest, ConverterWindowShowsTheSourceThePictureAndTheProgress) {
  const fs::path picture = png("wide.png", 300, 200, QColor(0, 0, 255));
  const fs::path raw = pics() / "wide.raw";
  dialogs.queueAnswer(Answer::Yes);
  dialogs.queueFile(raw);
  auto* w = new ui::FrmPicConvert(dialogs, picture, window.get());
  QPointer<ui::FrmPicConvert> alive(w);
  QString converted;
  QObject::connect(w, &ui::FrmPicConvert::converted, [&](const QString& p) { converted = p; });
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Picture is Converting..."));
  EXPECT_EQ(w->findChild<QLabel*>("pic")->size(), QSize(240, 160));
  EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), QStringLiteral("Currently Converting:"));
  EXPECT_EQ(w->findChild<QLabel*>("lblper")->text(), QStringLiteral("0%"));
  EXPECT_FALSE(w->findChild<QWidget*>("Bpic")->isVisibleTo(w));

  std::vector<QString> percents;
  dialogs.onPump = [&] {
    if (!alive) return;
    percents.push_back(w->findChild<QLabel*>("lblper")->text());
    EXPECT_EQ(w->findChild<QLabel*>("lblfname")->toolTip().toStdString(), picture.string());
    EXPECT_EQ(w->findChild<QWidget*>("Bpic")->size(), QSize(300, 200));
    EXPECT_EQ(w->findChild<QLabel*>("pic")->pixmap().toImage().pixelColor(239, 159),
              QColor(0, 0, 255));  // stretched: the whole canvas is the picture
  };
  w->run();
  w->run();  // a second start does nothing
  dialogs.onPump = nullptr;

  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), QStringLiteral("100%"));
  EXPECT_EQ(converted.toStdString(), raw.string());
  EXPECT_EQ(dialogs.fileRequests().size(), 1u);
  const Bytes bytes = ReadWholeFile(raw);
  ASSERT_EQ(bytes.size(), 76800u);
  EXPECT_EQ(getLE16(bytes.data() + bytes.size() - 2), 31744);
  EXPECT_FALSE(w->isVisible());
  QTest::qWait(1);
  EXPECT_FALSE(alive);  // it goes away by itself
}

TEST_F(SplashTest, AnUndecodablePictureFailsWithTheMessageAndKeepsThePath) {
  const fs::path bad = pics() / "broken.bmp";
  writeFile(bad, "BM not really a bitmap");
  // A photograph cut after 5000 bytes: Qt would hand over a mostly grey picture.
  QImage photo(600, 400, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, 99));
  const fs::path cut = pics() / "cut.jpg";
  ASSERT_TRUE(photo.save(QString::fromStdString((pics() / "whole.jpg").string()), "JPEG", 90));
  writeFile(cut, ReadWholeFile(pics() / "whole.jpg").substr(0, 5000));
  // A header of 16000x16000 pixels over almost no data: refused before decoding.
  const fs::path huge = pics() / "huge.png";
  writeFile(huge, pngHeaderOnly(16000, 16000));
  // A GIF cannot be decoded in part: one that would take more than the budget
  // is refused from its header, naming the file, its size and the limit.
  const fs::path wide = pics() / "wide.gif";
  writeFile(wide, gifHeaderOnly(10000, 10000));
  const struct {
    fs::path picture;
    bool stretch;
    std::string message;
  } cases[] = {
      {bad, false, splash::kConvertFailure},
      {cut, false, splash::kConvertFailure},
      {cut, true, splash::kConvertFailure},
      {huge, true,
       splash::kConvertFailure + " (" + huge.string() +
           ": the picture has 16000x16000 pixels, more than the 100 megapixels a picture may "
           "have)"},
      {wide, false,
       splash::kConvertFailure + " (" + wide.string() +
           ": the picture has 10000x10000 pixels; a GIF picture of that size takes 382 MiB to "
           "decode, more than the 128 MiB a picture may take)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture.filename().string() + (c.stretch ? " stretched" : ""));
    path()->setText(QStringLiteral("/previous.raw"));
    box()->setChecked(true);
    dialogs.clear();
    dialogs.queueFile(c.picture);
    dialogs.queueAnswer(c.stretch ? Answer::Yes : Answer::No);
    // No save dialog is answered: a picture taken for good shows no message.
    get<QPushButton>("bSplash")->click();
    waitForConverters();
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(path()->text(), QStringLiteral("/previous.raw"));
    EXPECT_TRUE(dialogs.fileRequests().back().kind == FileDialogRequest::Open);
  }
  // The whole photograph converts.
  EXPECT_TRUE(ui::loadPicture(pics() / "whole.jpg"));
}

TEST_F(SplashTest, ALargePhotographToBeStretchedIsDecodedSmallerByTheReader) {
  fs::create_directories(pics());
  QImage photo(2000, 1500, QImage::Format_RGB32);
  photo.fill(QColor(0, 0, 255));
  const fs::path p = pics() / "photo.jpg";
  ASSERT_TRUE(photo.save(QString::fromStdString(p.string()), "JPEG", 90));
  const auto natural = ui::loadPicture(p);
  ASSERT_TRUE(natural);
  EXPECT_EQ(natural->width, 2000);
  EXPECT_EQ(natural->fileWidth, 0);
  const QImage smaller = ui::decodePicture(p, splash::stretchRequest());
  EXPECT_EQ(smaller.size(),
            QSize(1000, 750));  // half, and still four source pixels per canvas pixel
  // The loader hands the stretched canvas, with the picture's own size.
  const auto canvas = ui::loadPicture(p, splash::stretchRequest());
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->width, 240);
  EXPECT_EQ(canvas->fileWidth, 2000);
  EXPECT_EQ(canvas->fileHeight, 1500);
  // The same blue reaches the canvas.
  EXPECT_EQ(splash::blueOf(canvas->at(120, 80)), splash::blueOf(natural->at(1000, 750)));
}

TEST_F(SplashTest, APictureIsDecodedOnlyAsFarAsTheConversionUsesIt) {
  fs::create_directories(pics());
  QImage photo(600, 400, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, 99));
  const fs::path jpeg = pics() / "photo.jpg";
  ASSERT_TRUE(photo.save(QString::fromStdString(jpeg.string()), "JPEG", 95));
  const fs::path small = png("small.png", 600, 400, QColor(10, 20, 30));
  // Unscaled: only the top-left corner, clipped by the JPEG reader, read row by row from the PNG.
  EXPECT_EQ(ui::decodePicture(jpeg, splash::cornerRequest()).size(), QSize(240, 160));
  for (const fs::path& p : {jpeg, small}) {
    SCOPED_TRACE(p.filename().string());
    const auto whole = ui::loadPicture(p);
    const auto corner = ui::loadPicture(p, splash::cornerRequest());
    ASSERT_TRUE(whole && corner);
    EXPECT_EQ(corner->width, 240);
    EXPECT_EQ(corner->height, 160);
    EXPECT_EQ(corner->fileWidth, 600);
    EXPECT_EQ(corner->fileHeight, 400);
    EXPECT_EQ(splash::placeOnCanvas(*corner, false).pixels,
              splash::placeOnCanvas(*whole, false).pixels);
    const auto stretched = ui::loadPicture(p, splash::stretchRequest());
    ASSERT_TRUE(stretched);
    if (p == small) {  // row by row, the same canvas as from the whole picture
      EXPECT_EQ(stretched->pixels, splash::placeOnCanvas(*whole, true).pixels);
    }
  }
  // A PNG of 6000x6000 would take 144 MiB decoded whole, above the budget; row
  // by row it converts both ways.
  const fs::path big = pics() / "big.png";
  writeFile(big, pngOfOneColour(6000, 6000, 40, 80, 160));
  for (const auto& request : {splash::cornerRequest(), splash::stretchRequest()}) {
    std::string refusal;
    const auto p = ui::loadPicture(big, request, &refusal);
    ASSERT_TRUE(p) << refusal;
    EXPECT_EQ(p->fileWidth, 6000);
    EXPECT_EQ(splash::placeOnCanvas(*p, request.mayShrink).at(239, 159), splash::rgb(40, 80, 160));
  }
}

TEST_F(SplashTest, ClosingTheMainWindowStopsAConversionWithoutWriting) {
  const fs::path picture = png("title.png", 240, 160, QColor(0, 255, 0));
  dialogs.queueFile(pics() / "title.raw");
  auto* w = new ui::FrmPicConvert(dialogs, picture, window.get());
  int pumps = 0;
  dialogs.onPump = [&] {
    if (++pumps == 20) window->close();  // closes every window, this one too
  };
  w->run();
  dialogs.onPump = nullptr;
  EXPECT_LT(pumps, 30);
  EXPECT_EQ(dialogs.fileRequests().size(), 0u);
  EXPECT_FALSE(fs::exists(pics() / "title.raw"));
}

TEST_F(SplashTest, ATypedPathGoesToTheBuildWithoutTheSizeCheck) {
  const fs::path first = pics() / "first.raw";
  writeFile(first, Bytes(76800, '\0'));
  path()->setText(QString::fromStdString(first.string()));
  box()->click();
  const fs::path typed = pics() / "typed.bin";
  writeFile(typed, Bytes(100, 'S'));
  path()->setText(QString::fromStdString(typed.string()));
  const fs::path target = home.root() / "out.gba";
  dialogs.queueFile(target);
  dialogs.queueAnswer(Answer::Yes);  // the build's own question about the length
  get<QAction>("m_buildv8")->trigger();
  const Bytes image = ReadWholeFile(target);
  ASSERT_EQ(image.size(), 41064u + 100u);
  EXPECT_EQ(image.substr(41064), Bytes(100, 'S'));
  EXPECT_TRUE(dialogs.messages().empty());
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_NE(dialogs.questions()[0].find("not the 76800 bytes"), std::string::npos);
}

class RawViewerTest : public WindowTest {
 protected:
  void SetUp() override {
    startQuietly();
    get<QAction>("m_raw2bmp")->trigger();
    viewer = window->findChild<ui::FrmRAWView*>();
    ASSERT_TRUE(viewer);
  }
  template <typename T>
  T* control(const char* name) const {
    return viewer->findChild<T*>(QString::fromLatin1(name));
  }
  QString status() const { return control<QLabel>("lblloading")->text(); }
  ui::FrmRAWView* viewer = nullptr;
};

TEST_F(RawViewerTest, OpensFromTheToolsMenuOnceWithItsControls) {
  EXPECT_TRUE(get<QAction>("m_raw2bmp")->isEnabled());
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("240x160 .RAW viewer"));
  EXPECT_EQ(control<QLabel>("pRaw")->size(), QSize(240, 160));
  EXPECT_EQ(control<QPushButton>("Command1")->text(), QStringLiteral("Open File"));
  EXPECT_EQ(control<QPushButton>("Command2")->text(), QStringLiteral("Cancel"));
  EXPECT_EQ(control<QPushButton>("Command3")->text(), QStringLiteral("Save as .bmp"));
  EXPECT_FALSE(control<QPushButton>("Command3")->isEnabled());  // nothing to save yet
  EXPECT_TRUE(status().isEmpty());
  EXPECT_TRUE(control<QLabel>("lblloading")->font().bold());

  get<QAction>("m_raw2bmp")->trigger();
  EXPECT_EQ(window->findChildren<ui::FrmRAWView*>().size(), 1);
  control<QPushButton>("Command2")->click();
  QTest::qWait(1);
  EXPECT_TRUE(window->findChildren<ui::FrmRAWView*>().isEmpty());
}

TEST_F(RawViewerTest, ShowsARawFileAndSavesItAsABitmap) {
  const fs::path raw = home.root() / "white.raw";
  Bytes words;
  for (int i = 0; i < 38400; ++i) words += i == 1 ? std::string("\x1F\x00", 2) : "\xFF\x7F";
  writeFile(raw, words);
  std::vector<QString> during;
  dialogs.onPump = [&] { during.push_back(status()); };
  dialogs.queueFile(raw);
  control<QPushButton>("Command1")->click();
  dialogs.onPump = nullptr;
  EXPECT_EQ(during, (std::vector<QString>{QStringLiteral("Loading..."), QStringLiteral("Done")}));
  const QImage shown = control<QLabel>("pRaw")->pixmap().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(248, 248, 248));
  EXPECT_EQ(shown.pixelColor(1, 0), QColor(248, 0, 0));
  EXPECT_TRUE(control<QPushButton>("Command3")->isEnabled());

  const fs::path bmp = home.root() / "white.bmp";
  dialogs.queueFile(bmp);
  control<QPushButton>("Command3")->click();
  EXPECT_EQ(status(), QStringLiteral("Saved"));
  ASSERT_TRUE(viewer->shown());
  EXPECT_EQ(ReadWholeFile(bmp), splash::writeBmp24(*viewer->shown()));
  QImage back(QString::fromStdString(bmp.string()));
  EXPECT_EQ(back.size(), QSize(240, 160));
  EXPECT_EQ(back.pixelColor(1, 0), QColor(248, 0, 0));
  EXPECT_EQ(back.pixelColor(239, 159), QColor(248, 248, 248));
}

TEST_F(RawViewerTest, RefusesAFileOfTheWrongSizeAndKeepsThePicture) {
  const fs::path shorter = home.root() / "short.raw";
  writeFile(shorter, Bytes(76799, '\0'));
  dialogs.queueFile(shorter);
  control<QPushButton>("Command1")->click();
  EXPECT_EQ(dialogs.messages(), std::vector<std::string>{splash::kViewerSizeMessage});
  EXPECT_TRUE(status().isEmpty());
  EXPECT_FALSE(viewer->shown());
  EXPECT_FALSE(control<QPushButton>("Command3")->isEnabled());
}

}  // namespace
}  // namespace quarvel::test
