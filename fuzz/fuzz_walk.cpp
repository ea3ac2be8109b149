// walkImageFile over an image on disk must walk exactly as walkImage does over
// the same bytes in memory: input = first-header byte, then the image.
#include "compilation/image.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  const unsigned long long first = in.byte();
  const std::string_view image = in.rest();
  const compilation::ImageWalk mem = compilation::walkImage(image, first);
  const compilation::ImageWalk file =
      compilation::walkImageFile(fuzz::writeFile("image.gba", image), first);
  fuzz::check(mem.stop == file.stop && mem.stoppedAt == file.stoppedAt &&
              mem.entries.size() == file.entries.size());
  for (size_t i = 0; i < mem.entries.size(); ++i)
    fuzz::check(mem.entries[i].header.size == file.entries[i].header.size &&
                mem.entries[i].headerOffset == file.entries[i].headerOffset);
  return 0;
}
