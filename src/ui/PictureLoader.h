// The front ends' picture layer: QImage decodes picture files into the plain
// pixels the splash converter works on, and shows converted pictures again.
// Header-only, so the command line (Qt GUI module only) shares it with the windows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "splash/picture.h"
#include "ui/PngRows.h"

namespace quarvel::ui {

namespace detail {

// libjpeg reports data that is damaged or ends early only as a warning, and
// Qt then hands over a picture whose missing part is grey; the warnings Qt's
// decoders print while one picture decodes are caught here instead.
class DecoderReports {
 public:
  DecoderReports() {
    active() = this;
    previous_ = qInstallMessageHandler(&DecoderReports::handle);
  }
  ~DecoderReports() {
    qInstallMessageHandler(previous_);
    active() = nullptr;
  }
  DecoderReports(const DecoderReports&) = delete;
  DecoderReports& operator=(const DecoderReports&) = delete;
  bool damaged() const { return damaged_; }

  // libjpeg's words for data it had to guess at ("Corrupt JPEG data: ...",
  // "Premature end of JPEG file"). libpng stops on such data by itself, so
  // Qt gives no picture then.
  static bool saysDamaged(const QString& text) {
    return text.contains(QLatin1String("Corrupt JPEG data")) ||
           text.contains(QLatin1String("Premature end of JPEG"));
  }

 private:
  static DecoderReports*& active() {
    static DecoderReports* current = nullptr;
    return current;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DecoderReports* self = active();
    if (self && type != QtDebugMsg && saysDamaged(text)) {
      self->damaged_ = true;
      return;
    }
    if (self && self->previous_) self->previous_(type, context, text);
  }

  QtMessageHandler previous_ = nullptr;
  bool damaged_ = false;
};

// A JPEG to be stretched decodes at 1/2, 1/4 or 1/8 of its size inside libjpeg,
// as long as it keeps the pixels the request asks for (or, for a picture that
// would not fit the decoding budget otherwise, one pixel per canvas pixel): a
// photograph then costs a fraction of its full size in memory and time.
// Returns the size the picture will be decoded at.
inline QSize shrinkWhileDecoding(QImageReader& reader, QSize stored,
                                 const splash::DecodeRequest& request) {
  if (!request.mayShrink || reader.format() != "jpeg" ||
      !reader.supportsOption(QImageIOHandler::ScaledSize))
    return stored;
  auto keeps = [&](int k, int w, int h) {
    return stored.width() / k >= w && stored.height() / k >= h;
  };
  int k = 1;
  while (k < 8 && keeps(2 * k, request.minWidth, request.minHeight)) k *= 2;
  while (k < 8 && 4LL * (stored.width() / k) * (stored.height() / k) > splash::kDecodeBudget &&
         keeps(2 * k, splash::kWidth, splash::kHeight))
    k *= 2;
  if (k == 1) return stored;
  const QSize scaled(stored.width() / k, stored.height() / k);
  reader.setScaledSize(scaled);
  // Qt's JPEG reader scales inside libjpeg only below this quality; above it,
  // it decodes everything and scales afterwards.
  reader.setQuality(49);
  return scaled;
}

// The part of the stored picture that becomes the top-left 240x160 of the
// upright one, for a reader that clips before it turns the picture upright.
inline QRect storedCorner(QSize stored, QImageIOHandler::Transformations t) {
  const bool turned = t & QImageIOHandler::TransformationRotate90;
  const int uprightW = turned ? stored.height() : stored.width();
  const int uprightH = turned ? stored.width() : stored.height();
  const int a = std::min(uprightW, splash::kWidth), b = std::min(uprightH, splash::kHeight);
  // Qt mirrors or flips first, then turns a quarter clockwise: the upright
  // top-left a x b is the stored bottom-left b x a before the turn.
  QRect r = turned ? QRect(0, stored.height() - a, b, a) : QRect(0, 0, a, b);
  if (t & QImageIOHandler::TransformationMirror) r.moveLeft(stored.width() - r.left() - r.width());
  if (t & QImageIOHandler::TransformationFlip) r.moveTop(stored.height() - r.top() - r.height());
  return r;
}

// The bytes a progressive JPEG's decoder holds besides the picture: libjpeg
// keeps every coefficient of the whole picture until the last scan, whatever
// size it decodes at. 0 for any other file. Read from the frame header.
inline long long progressiveJpegBytes(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  long long bytes = 0;
  auto byte = [&] { return std::fgetc(f); };
  if (byte() == 0xFF && byte() == 0xD8) {
    for (;;) {
      int m = byte();
      if (m != 0xFF) break;
      do m = byte();
      while (m == 0xFF);                           // fill bytes before the marker's code
      if (m < 0 || m == 0xD9 || m == 0xDA) break;  // no frame header before the data
      const int hi = byte(), lo = byte();
      if (hi < 0 || lo < 0) break;
      const long length = (long(hi) << 8 | lo) - 2;
      const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (!frame) {
        if (length < 0 || std::fseek(f, length, SEEK_CUR) != 0) break;
        continue;
      }
      const bool progressive = m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE;
      byte();  // sample precision
      const long h = long(byte()) << 8 | byte(), w = long(byte()) << 8 | byte();
      const int n = byte();
      int hs[4] = {}, vs[4] = {}, hmax = 1, vmax = 1;
      for (int i = 0; i < n && i < 4; ++i) {
        byte();
        const int s = byte();
        byte();
        hs[i] = std::max(1, s >> 4);
        vs[i] = std::max(1, s & 15);
        hmax = std::max(hmax, hs[i]);
        vmax = std::max(vmax, vs[i]);
      }
      if (progressive && w > 0 && h > 0)
        for (int i = 0; i < n && i < 4; ++i) {
          const long long bw = ((w * hs[i] + hmax - 1) / hmax + 7) / 8;
          const long long bh = ((h * vs[i] + vmax - 1) / vmax + 7) / 8;
          bytes += (bw + 1) * (bh + 1) * 64 * 2;  // blocks rounded up to whole MCUs
        }
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

// One row of a decoded picture as colours over black (premultiplied colour is
// the colour over black), however Qt stored the picture.
inline void rowOverBlack(const QImage& image, int y, int count,
                         std::vector<splash::ColorRef>& out) {
  out.resize(size_t(count));
  QImage converted;
  const QRgb* line = nullptr;
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
      line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      break;
    default:
      // One row at a time, so no second copy of a large picture is made.
      converted = image.copy(0, y, count, 1).convertToFormat(QImage::Format_ARGB32_Premultiplied);
      line = reinterpret_cast<const QRgb*>(converted.constScanLine(0));
  }
  for (int x = 0; x < count; ++x)
    out[size_t(x)] =
        splash::rgb(uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x])));
}

// What the conversion uses of a picture, from its rows in order: the finished
// canvas when stretched, the top-left corner when unscaled, else all of it.
// `rows(out)` gives the next row; false when the picture is damaged.
template <typename NextRow>
std::optional<splash::Picture> usedPart(int width, int height, QSize inFile,
                                        const splash::DecodeRequest& request, NextRow&& rows) {
  std::vector<splash::ColorRef> row;
  splash::Picture p;
  if (request.mayShrink) {
    splash::CanvasStretcher stretcher(width, height);
    for (int y = 0; y < height; ++y) {
      if (!rows(row)) return std::nullopt;
      stretcher.addRow(row.data());
    }
    p = stretcher.canvas();
  } else {
    const int w = request.cornerOnly ? std::min(width, splash::kWidth) : width;
    const int h = request.cornerOnly ? std::min(height, splash::kHeight) : height;
    p = splash::Picture(w, h);
    for (int y = 0; y < h; ++y) {
      if (!rows(row)) return std::nullopt;
      std::copy_n(row.begin(), w, p.pixels.begin() + ptrdiff_t(y) * w);
    }
  }
  if (inFile.isValid() && inFile != QSize(p.width, p.height)) {
    p.fileWidth = inFile.width();
    p.fileHeight = inFile.height();
  }
  return p;
}

// A PNG that the conversion stretches or cuts, read row by row; nothing when
// it is no plain (non-interlaced) PNG, so that Qt reads it instead.
inline std::optional<splash::Picture> pngByRows(const std::filesystem::path& file,
                                                const splash::DecodeRequest& request,
                                                std::string* refusal, bool& done) {
  PngRows png;
  if (!png.open(file) || png.interlaced) return std::nullopt;
  done = true;
  if (static_cast<long long>(png.width) * png.height > splash::kMaxPicturePixels) {
    if (refusal) *refusal = splash::tooManyPixelsReason(png.width, png.height);
    return std::nullopt;
  }
  auto p = usedPart(png.width, png.height, QSize(png.width, png.height), request,
                    [&](std::vector<splash::ColorRef>& row) { return png.nextRow(row); });
  return p;
}

}  // namespace detail

// The picture as decoded: at its natural size, or shrunk or clipped where the
// request allows and the format can, or null when it cannot be decoded or its
// decoder found the data damaged or cut short. A picture of more than 100
// megapixels, or one that would take more than the decoding budget, is refused
// from its header alone, before any pixel is decoded; `refusal` (when given)
// then says so. The type is told by the content, not by the name, so a bitmap
// called .dib or a picture without an extension loads too; photographs are
// turned upright as their camera recorded. `inFile` gets the upright size in
// the file.
inline QImage decodePicture(const std::filesystem::path& file, const splash::DecodeRequest& request,
                            std::string* refusal = nullptr, QSize* inFile = nullptr) {
  // Qt's own guard, for a reader that cannot tell the size before it decodes.
  QImageReader::setAllocationLimit(int(splash::kDecodeBudget >> 20));
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file.native())));
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();  // read from the header alone
  const detail::DecoderReports reports;
  if (!stored.isValid()) {
    QImage image = reader.read();  // within Qt's guard alone
    if (inFile) *inFile = image.size();
    return reports.damaged() ? QImage() : image;
  }
  const QImageIOHandler::Transformations turn = reader.transformation();
  const bool turned = turn & QImageIOHandler::TransformationRotate90;
  if (inFile) *inFile = turned ? stored.transposed() : stored;
  auto refuse = [&](std::string why) {
    if (refusal) *refusal = std::move(why);
    return QImage();
  };
  if (static_cast<long long>(stored.width()) * stored.height() > splash::kMaxPicturePixels)
    return refuse(splash::tooManyPixelsReason(stored.width(), stored.height()));
  QSize decoded = stored;
  if (request.cornerOnly && reader.supportsOption(QImageIOHandler::ClipRect)) {
    const QRect corner = detail::storedCorner(stored, turn);
    reader.setClipRect(corner);
    decoded = corner.size();
  } else {
    decoded = detail::shrinkWhileDecoding(reader, stored, request);
  }
  // A format that decodes into fewer bits still gets 32 per pixel on its way
  // to the converter; a 16-bit one keeps its 64 while decoding.
  const QImage::Format format = reader.imageFormat();
  const int depth =
      format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  const long long need =
      static_cast<long long>(decoded.width()) * decoded.height() * std::max(4, depth / 8) +
      (reader.format() == "jpeg" ? detail::progressiveJpegBytes(file) : 0);
  if (need > splash::kDecodeBudget) {
    const QSize upright = turned ? stored.transposed() : stored;
    return refuse(splash::tooLargeToDecodeReason(upright.width(), upright.height(), need,
                                                 reader.format().toUpper().toStdString()));
  }
  QImage image = reader.read();
  return reports.damaged() ? QImage() : image;
}

// The picture, or what the request says the conversion uses of it (see
// DecodeRequest), or nothing when it cannot be decoded, is damaged, or is
// refused for its size (see decodePicture). A PNG that is stretched or cut is
// read row by row, so its size costs no memory. Transparent parts come out
// black, as if drawn on the converter's black holder.
inline std::optional<splash::Picture> loadPicture(const std::filesystem::path& file,
                                                  const splash::DecodeRequest& request = {},
                                                  std::string* refusal = nullptr) {
  if (request.mayShrink || request.cornerOnly) {
    bool done = false;
    auto p = detail::pngByRows(file, request, refusal, done);
    if (done) return p;
  }
  QSize inFile;
  const QImage image = decodePicture(file, request, refusal, &inFile);
  if (image.isNull()) return std::nullopt;
  int y = 0;
  return detail::usedPart(image.width(), image.height(), inFile, request,
                          [&](std::vector<splash::ColorRef>& row) {
                            detail::rowOverBlack(image, y++, image.width(), row);
                            return true;
                          });
}

// loadPicture as the converter calls it, with a refusal thrown as PictureRefused.
inline std::optional<splash::Picture> loadPictureForConverter(
    const std::filesystem::path& file, const splash::DecodeRequest& request) {
  std::string refusal;
  auto p = loadPicture(file, request, &refusal);
  if (!p && !refusal.empty()) throw splash::PictureRefused(refusal);
  return p;
}

inline QImage toQImage(const splash::Picture& p) {
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < p.width; ++x) {
      const splash::ColorRef c = p.at(x, y);
      line[x] = qRgb(splash::redOf(c), splash::greenOf(c), splash::blueOf(c));
    }
  }
  return image;
}

}  // namespace quarvel::ui
