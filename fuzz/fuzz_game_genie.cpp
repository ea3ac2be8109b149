// A typed Game Genie code on a ROM file, and the code line it makes added to a
// hacks file: input = code text, NUL, description, NUL, then bytes that serve
// both as the ROM file and as the hacks file's text.
#include <algorithm>

#include "codes/game_genie.h"
#include "codes/hack_games.h"
#include "codes/hacks_append.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  const std::string_view letters = in.text();
  const std::string_view description = in.text();
  const std::string_view bytes = in.rest();
  const codes::GameGeniePlan p = codes::planGameGenie(letters, bytes, description);
  if (!p.error.empty()) return 0;
  fuzz::check(!p.mapping.patches.empty() && p.mapping.patches.size() <= codes::kMaxGameGeniePlaces);
  for (const codes::GameGeniePatch& patch : p.mapping.patches)
    fuzz::check(patch.offset < bytes.size() &&
                static_cast<uint8_t>(bytes[patch.offset]) == patch.current);
  // Every place is one the mapper can show at the code's address.
  const codes::GameGenieWindow w =
      codes::gameGenieWindow(p.mapping.mapper, p.mapping.prgSize, p.code.address);
  const uint64_t start = 16 + (p.mapping.trainer ? 512 : 0);
  for (const codes::GameGeniePatch& patch : p.mapping.patches) {
    const uint64_t o = patch.offset - start;
    fuzz::check(patch.offset >= start && o < p.mapping.prgSize &&
                (std::find(w.places.begin(), w.places.end(), o) != w.places.end() ||
                 std::find(w.otherMode.begin(), w.otherMode.end(), o) != w.otherMode.end()));
  }
  fuzz::check(w.fixed || p.code.compare.has_value());
  // The line must read back whole, at the end of its game, wherever it goes.
  const Bytes game = codes::headingName(letters);
  if (game.empty()) return 0;
  const codes::HacksFile f = codes::readHacksText(codes::appendCodeLine(bytes, game, p.line));
  const int k = codes::findGameByName(f.games, game);
  fuzz::check(k >= 1 && f.games[size_t(k)].Lines.back() == p.line);
  return 0;
}
