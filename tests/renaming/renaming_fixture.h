// A session with a ROM list put straight into the buffer, and a small
// database, for the renaming tests.
#pragma once

#include <string>
#include <vector>

#include "core/session.h"
#include "support/fixtures.h"

namespace quarvel::test {

struct Rom {
  std::string title;
  int32_t size = 40976;  // a 40 KB ROM with its header
  std::string crc = "00000000";
};

// Fills the slots from 0 in order.
inline void fillList(Session& s, const std::vector<Rom>& roms) {
  for (size_t i = 0; i < roms.size(); ++i) {
    RomEntry& e = s.roms[static_cast<int>(i)];
    e.FileDir = "/roms";
    e.FileName = "rom" + std::to_string(i) + ".nes";
    e.Title = roms[i].title;
    e.Size = roms[i].size;
    e.Crc = roms[i].crc;
  }
}

// Every title of the list, all 32 characters.
inline std::vector<std::string> titles(const Session& s) {
  std::vector<std::string> t;
  for (int i = 0; i < s.roms.count(); ++i) t.push_back(s.roms[i].Title.str());
  return t;
}

// A text as a 32-character title holds it: padded with spaces or cut.
inline std::string field(const std::string& t) { return FixedText<32>(t).str(); }

inline std::vector<std::string> fields(const std::vector<std::string>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(field(t));
  return out;
}

}  // namespace quarvel::test
