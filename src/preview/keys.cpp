/*
 * Translates between buttons and their names through one table, so both directions agree.
 */
#include "preview/keys.h"

#include "core/bytes.h"

namespace quarvel::preview {
namespace {
// Indexed by GbaKey, so the order must follow the enum.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "a", "b", "select", "start", "right", "left", "up", "down", "r", "l"};
}

std::string_view keyName(GbaKey k) { return kNames[static_cast<size_t>(k)]; }

std::optional<GbaKey> keyFromName(std::string_view name) {
  for (int k = 0; k < kKeyCount; ++k)
    if (iequals(kNames[static_cast<size_t>(k)], name)) return static_cast<GbaKey>(k);
  return std::nullopt;
}

}  // namespace quarvel::preview
