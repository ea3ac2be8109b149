// The iNES header readers and the intake of a file as "Add" takes it: the
// input is the file's bytes (a ROM, an archive, anything).
#include "fuzz_support.h"
#include "romlist/intake.h"
#include "romlist/nes_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  romlist::hasNesMagic(bytes);
  if (bytes.size() >= 16) {  // the header readers' callers hand them a whole header
    romlist::GetSRAM(bytes);
    romlist::GetMapperName(romlist::GetMapper(bytes));
  }
  Session s(Paths(fuzz::workDir(), fuzz::workDir()), 4);
  const auto file = fuzz::writeFile("game.nes", bytes);
  const romlist::RomFacts facts = romlist::inspectRom(s, file);
  fuzz::QuietDialogs ui;
  const auto slot = romlist::AddROMs(s, ui, file);
  // A file the inspection refuses is never added.
  if (!facts.refusal.empty()) fuzz::check(!slot);
  return 0;
}
