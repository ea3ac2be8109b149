/*
 * Estimates the size of a compilation and how much of the flash cart it takes. calcstats adds up
 * the bytes, derives rounded megabits and megabytes from them, and compares the megabits with the
 * cart size parsed from the options. The text and bar helpers turn those figures into what is
 * displayed.
 */
#include "romlist/stats.h"

#include <cmath>
#include <cstdio>

#include "core/files.h"

namespace quarvel::romlist {

double round2(double v) {
  // nearbyint rounds halves to even in the default rounding mode.
  const double r = std::nearbyint(v * 100.0) / 100.0;
  // Negative zero equals 0, so this also replaces it with plain zero.
  return r == 0 ? 0.0 : r;  // no "-0"
}

std::string formatRounded2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", round2(v));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string Totals::megabitsText() const { return formatRounded2(megabits) + "mBit"; }
std::string Totals::megabytesText() const { return formatRounded2(megabytes) + "mByte"; }

std::optional<long long> cartSizeMbit(std::string_view tsize) {
  long long n = 0;
  if (!parseInt(tsize, n) || n <= 0) return std::nullopt;
  return n;
}

CartBar cartBar(double ratio, int boxWidth) {
  CartBar b;
  // Written as a negation so that NaN also gives an empty bar.
  if (!(ratio > 0)) return b;
  b.red = static_cast<int>(std::min(255.0, std::nearbyint(ratio * 255.0)));
  const double w = std::floor(ratio * boxWidth);
  // Capped before the cast, because converting a double beyond int's range is undefined.
  b.width = w > 1e9 ? 1000000000 : static_cast<int>(w);
  return b;
}

Totals calcstats(const Session& s, UserDialogs& ui, const std::filesystem::path& emulatorImage,
                 bool splash, const std::function<void(const Totals&)>& show) {
  Totals t;
  t.roms = s.roms.count();
  for (int i = 0; i < t.roms; ++i) {
    // An archived entry stores the archive, so the archive's length is what counts.
    const long long length = s.fileLengths.of(s.roms[i]);
    if (length >= 0) t.bytes += length + kRomHeaderBytes;
  }
  if (!emulatorImage.empty() && FileExists(emulatorImage) == 1)
    t.bytes += std::max(0LL, fileLength(emulatorImage));
  if (splash) t.bytes += kSplashBytes;
  const double mib = static_cast<double>(t.bytes) / 1024.0 / 1024.0;
  // For example, 786432 bytes are 0.75 megabytes and 6 megabits.
  t.megabits = round2(mib * 8.0);
  t.megabytes = round2(mib);
  const auto cart = cartSizeMbit(s.options.tsize);
  if (cart) t.cartRatio = t.megabits / static_cast<double>(*cart);
  // The rounded figure is compared, so 32.004 megabits still fit a 32 megabit cart.
  t.overCart = s.options.cWarn != 0 && cart && static_cast<double>(*cart) < t.megabits;
  if (show) show(t);
  if (t.overCart) ui.message(kOverCartMessage);
  return t;
}

}  // namespace quarvel::romlist
