// The front ends' picture layer: QImage decodes picture files into the plain
// pixels the splash converter works on, and shows converted pictures again.
// Header-only, so the command line (Qt GUI module only) shares it with the windows.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <optional>

#include "splash/picture.h"

namespace quarvel::ui {

// The picture at its natural size, or nothing when it cannot be decoded.
// The type is told by the content, not by the name, so a bitmap called .dib
// or a picture without an extension loads too; photographs are turned upright
// as their camera recorded. Transparent parts come out black, as if drawn on
// the converter's black holder.
inline std::optional<splash::Picture> loadPicture(const std::filesystem::path& file) {
  // Qt refuses pictures above 128 MB of pixels by default, which a camera's
  // photograph in 16 bits per channel exceeds; a gigabyte still stops absurd sizes.
  if (QImageReader::allocationLimit() < 1024) QImageReader::setAllocationLimit(1024);
  QImageReader reader(QFile::decodeName(QByteArray::fromStdString(file.native())));
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  // Premultiplied colour is the colour over black.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  splash::Picture p(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      p.at(x, y) =
          splash::rgb(uint8_t(qRed(line[x])), uint8_t(qGreen(line[x])), uint8_t(qBlue(line[x])));
  }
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
