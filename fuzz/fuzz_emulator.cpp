// The emulator version told from a PocketNES image file, and the mapper list
// the settings hold for it: input = mapper byte, mapper list, NUL, image bytes.
#include "compilation/emulator.h"
#include "fuzz_support.h"
#include "romlist/nes_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  const int mapper = in.byte();
  romlist::mapperInList(in.text(), mapper);
  const std::string version =
      compilation::EmulatorVersion(fuzz::writeFile("pocketnes.gba", in.rest()));
  fuzz::check(!version.empty());
  return 0;
}
