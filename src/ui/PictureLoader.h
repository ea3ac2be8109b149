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
#include <filesystem>
#include <optional>
#include <string>

#include "splash/picture.h"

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
// as long as it keeps the pixels the request asks for: a photograph then costs
// a fraction of its full size in memory and time.
inline void shrinkWhileDecoding(QImageReader& reader, QSize stored,
                                const splash::DecodeRequest& request) {
  if (!request.mayShrink || reader.format() != "jpeg" ||
      !reader.supportsOption(QImageIOHandler::ScaledSize))
    return;
  int k = 1;
  while (k < 8 && stored.width() / (2 * k) >= request.minWidth &&
         stored.height() / (2 * k) >= request.minHeight)
    k *= 2;
  if (k == 1) return;
  reader.setScaledSize(QSize(stored.width() / k, stored.height() / k));
  // Qt's JPEG reader scales inside libjpeg only below this quality; above it,
  // it decodes everything and scales afterwards.
  reader.setQuality(49);
}

}  // namespace detail

// The picture at its natural size (or smaller, where the request allows), or
// nothing when it cannot be decoded or its decoder found the data damaged or
// cut short. A picture of more than 100 megapixels is refused from its header
// alone, before any pixel is decoded; `refusal` (when given) then says so.
// The type is told by the content, not by the name, so a bitmap called .dib
// or a picture without an extension loads too; photographs are turned upright
// as their camera recorded. Transparent parts come out black, as if drawn on
// the converter's black holder.
inline std::optional<splash::Picture> loadPicture(const std::filesystem::path& file,
                                                  const splash::DecodeRequest& request = {},
                                                  std::string* refusal = nullptr) {
  // Qt refuses pictures above 128 MB of pixels by default, which a camera's
  // photograph in 16 bits per channel exceeds; a gigabyte still stops absurd sizes.
  if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file.native())));
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QSize stored = reader.size();  // read from the header alone
  if (stored.isValid() &&
      static_cast<long long>(stored.width()) * stored.height() > splash::kMaxPicturePixels) {
    if (refusal) *refusal = splash::tooManyPixelsReason(stored.width(), stored.height());
    return std::nullopt;
  }
  if (stored.isValid()) detail::shrinkWhileDecoding(reader, stored, request);
  QImage image;
  {
    const detail::DecoderReports reports;
    image = reader.read();
    if (reports.damaged()) return std::nullopt;
  }
  if (image.isNull()) return std::nullopt;
  // Premultiplied colour is the colour over black.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  splash::Picture p(image.width(), image.height());
  if (image.size() != stored && stored.isValid() && reader.scaledSize().isValid()) {
    // Decoded smaller: the size in the file, turned upright as the picture is.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    p.fileWidth = turned ? stored.height() : stored.width();
    p.fileHeight = turned ? stored.width() : stored.height();
  }
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      p.at(x, y) =
          splash::rgb(uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x])));
  }
  return p;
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
