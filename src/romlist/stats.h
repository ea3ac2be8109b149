// The totals of the "Global Information" frame: ROM count, estimated size of
// the compilation, and the cart-usage ratio.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

inline const std::string kOverCartMessage = "You have gone over your flash cart's size.";
// Bytes each ROM adds in the image besides its file: the 48-byte header.
constexpr long long kRomHeaderBytes = 48;
constexpr long long kSplashBytes = 76800;

struct Totals {
  int roms = 0;
  long long bytes = 0;
  double megabits = 0;   // rounded to 2 decimals
  double megabytes = 0;  // rounded to 2 decimals
  // Used share of the cart (megabits / tsize); nothing when tsize is empty or not a positive
  // whole number, in which case the bar is not drawn.
  std::optional<double> cartRatio;
  bool overCart = false;  // the warning was shown

  std::string megabitsText() const;   // Label8, e.g. "6mBit"
  std::string megabytesText() const;  // lblgrbyte, e.g. "0.75mByte"
};

// Computes the totals; shows "You have gone over your flash cart's size." when
// cWarn is on and the size exceeds tsize. `show` (when given) draws the totals
// before that message, so the window behind it already has the new count and size.
Totals calcstats(const Session& s, UserDialogs& ui, const std::filesystem::path& emulatorImage,
                 bool splash, const std::function<void(const Totals&)>& show = {});

// The flash cart size of option "tsize" in megabits: a positive whole number,
// else nothing (no size: no warning, no bar).
std::optional<long long> cartSizeMbit(std::string_view tsize);

// The cart-usage bar pCart for a ratio and a box width: red intensity 0-255 and
// filled width in pixels (wider than the box when over the cart's size).
struct CartBar {
  int red = 0;
  int width = 0;
};
CartBar cartBar(double ratio, int boxWidth);

// Rounds to 2 decimals, halves to even, and writes the number without trailing zeros.
std::string formatRounded2(double v);
double round2(double v);

}  // namespace quarvel::romlist
