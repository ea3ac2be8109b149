// Code lines of a hacks file applied to a ROM by HacksImp, with the ticks of a
// project's HackNodes text: input = hacks text, NUL, HackNodes, NUL, game
// byte, value byte, then the ROM's bytes. Patching never changes the ROM's length.
#include "codes/codes_tree.h"
#include "codes/hack_games.h"
#include "codes/hacks_imp.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  const codes::HacksFile file = codes::readHacksText(in.text());
  RomEntry e;
  e.HackNodes = Bytes(in.text());
  e.HackGame = in.byte() % (file.games.size() + 1);
  fuzz::QuietDialogs ui(in.byte() % 2 ? 255 : -1);
  Bytes rom(in.rest());
  const size_t length = rom.size();
  codes::HacksImp(file.games, e, ui, rom);
  fuzz::check(rom.size() == length);
  codes::listedOrdinals(e.HackNodes);
  if (e.HackGame > 0 && size_t(e.HackGame) < file.games.size()) {
    const codes::CodesTree tree =
        codes::buildCodesTree(file.games[size_t(e.HackGame)].Lines, e.HackNodes);
    codes::storeHackNodes(tree);
    codes::availableCodes(tree);
  }
  return 0;
}
