// One fuzzing entry for the readers of whole files: the first byte picks the
// reader, the rest is the file (archives have their own target). Each reader must refuse bad input
// cleanly: no crash, no read outside the bytes, no unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codes/hack_games.h"
#include "compilation/image.h"
#include "core/biglist.h"
#include "core/biglist_import.h"
#include "core/ini.h"
#include "core/rom_entry.h"
#include "romlist/project.h"
#include "saves/sram8.h"
#include "splitter/splitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace quarvel;
  try {
    switch (data[0] % 8) {
      case 0: {
        BigList b;
        b.parse(bytes);
        b.FindInBigList("d445f698");
        break;
      }
      case 1: {
        RomBuffer roms(20);
        romlist::parseProject(bytes, roms);
        break;
      }
      case 2:
        saves::parseSaveFile(bytes);
        break;
      case 3: {
        static const BigList known = [] {
          BigListEntry e;
          e.Crc.set("d445f698");
          return BigList({e});
        }();
        for (const auto& rom : splitter::MakeList(bytes).roms) {
          splitter::romFileBytes(rom);
          splitter::romFileBytes(rom, &known);
        }
        break;
      }
      case 4:
        compilation::walkImage(bytes, bytes.empty() ? 0 : static_cast<uint8_t>(bytes[0]));
        break;
      case 5:
        codes::readHacksText(bytes);
        break;
      case 6:
        IniDocument(bytes).get("options", "buffsize");
        break;
      case 7:
        importDumpDatabase(bytes);
        break;
    }
  } catch (const std::exception&) {
    // A clear refusal is a correct answer to bad input.
  }
  return 0;
}
