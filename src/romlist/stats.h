// The totals of the "Global Information" frame: ROM count, estimated size of
// the compilation, and the cart-usage ratio.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

struct Totals {
  int roms = 0;
  long long bytes = 0;
  double megabits = 0;   // rounded to 2 decimals
  double megabytes = 0;  // rounded to 2 decimals
  // Used share of the cart (megabits / tsize); nothing when tsize is empty or not a positive
  // whole number, in which case the bar is not drawn.
  std::optional<double> cartRatio;
};

// Computes the totals; shows "You have gone over your flash cart's size." when
// cWarn is on and the size exceeds tsize.
Totals calcstats(const Session& s, UserDialogs& ui, const std::filesystem::path& emulatorImage,
                 bool splash);

// Rounds to 2 decimals, halves to even, and writes the number without trailing zeros.
std::string formatRounded2(double v);

}  // namespace quarvel::romlist
