// Renaming scripts: the text split into commands and lines, and the script run
// over a small list whose titles come from the input. Input = three titles,
// each ended by NUL, then the script's text.
#include "fuzz_support.h"
#include "renaming/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarvel;
  fuzz::Input in(data, size);
  Session s(Paths(fuzz::workDir(), fuzz::workDir()), 4);
  for (int i = 0; i < 3; ++i) {
    s.roms[i].Title = Bytes(in.text());
    s.roms[i].FileName = "rom" + std::to_string(i) + ".nes";
    s.roms[i].Size = 40976;
  }
  const std::string_view script = in.rest();
  renaming::splitScript(script);
  const std::vector<Bytes> lines = renaming::scriptLines(script);
  fuzz::check(renaming::scriptLines(renaming::scriptText(lines)).size() <= lines.size() + 1);
  fuzz::QuietDialogs ui;
  renaming::RunScript(fuzz::writeFile("DFScript.txt", script), s, ui);
  return 0;
}
