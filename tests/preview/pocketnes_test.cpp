// The real PocketNES 9.99 image run on what Quarvel builds: its menu, and the
// game it starts, are what the image check says the player sees.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "compilation/build.h"
#include "compilation/check.h"
#include "core/files.h"
#include "preview/mgba/runner_mgba.h"
#include "support/fixtures.h"
#include "support/nes_program.h"
#include "support/scripted_dialogs.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using preview::Frame;
using preview::GbaKey;

const fs::path kEmulator = test::realPocketNes();

// The menu shows within this many frames of power-on; behind a splash picture,
// which fades in and out first, within the second figure.
constexpr int kMenuFrames = 200;
constexpr int kMenuFramesAfterSplash = 500;
constexpr int kCell = 8;

// What a frame shows: the menu's lines and the selected one, or a single colour
// all over (one of our ROMs running).
struct Screen {
  std::vector<std::string> lines;
  int selected = -1;
  std::optional<uint32_t> solid;
};

// The menu's text, read by the glyphs the emulator itself drew for titles we
// gave it: its font sits in 8x8 cells, the first column holding the "*" of the
// selected line. The menu is centred on the screen, so its rows stand on an
// 8-pixel grid of their own: the one on which the most cells are known glyphs.
class MenuFont {
 public:
  // Learns the glyphs from a frame showing `titles` as a menu, the first selected.
  void learn(const Frame& f, const std::vector<std::string>& titles) {
    // The first title's letters reach the top of their cells.
    int top = 0;
    while (top < f.height && rowIsBackground(f, top)) ++top;
    const auto rows = textRows(f, top % kCell);
    ASSERT_EQ(rows.size(), titles.size()) << "the calibration menu is not on the screen";
    for (size_t r = 0; r < rows.size(); ++r) {
      if (r == 0) add(rows[r][0], '*');
      for (size_t i = 0; i < titles[r].size() && i + 1 < rows[r].size(); ++i)
        if (titles[r][i] != ' ') add(rows[r][i + 1], titles[r][i]);
    }
  }

  Screen read(const Frame& f) const {
    Screen s;
    if (preview::distinctColours(f) == 1) s.solid = background(f);
    int best = 0;
    size_t bestKnown = 0;
    for (int offset = 0; offset < kCell; ++offset) {
      size_t known = 0;
      for (const auto& row : textRows(f, offset))
        for (const uint64_t cell : row) known += cell != 0 && glyphs_.count(cell);
      if (known > bestKnown) {
        bestKnown = known;
        best = offset;
      }
    }
    for (const auto& row : textRows(f, best)) {
      std::string line;
      for (size_t c = 1; c < row.size(); ++c) line += row[c] == 0 ? ' ' : glyph(row[c]);
      line.erase(line.find_last_not_of(' ') + 1);
      // Anything that is not wholly our glyphs is a picture, not the menu.
      if (line.empty() || line.find('?') != std::string::npos) continue;
      if (row[0] != 0 && glyph(row[0]) == '*') s.selected = static_cast<int>(s.lines.size());
      s.lines.push_back(line);
    }
    return s;
  }

  size_t size() const { return glyphs_.size(); }

 private:
  static uint32_t background(const Frame& f) {
    std::map<uint32_t, int> counts;
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x) ++counts[f.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  }

  static bool rowIsBackground(const Frame& f, int y) {
    const uint32_t bg = background(f);
    for (int x = 0; x < f.width; ++x)
      if (f.pixel(x, y) != bg) return false;
    return true;
  }

  // The cells of every 8-pixel band from `offset` on that holds anything but the background.
  static std::vector<std::vector<uint64_t>> textRows(const Frame& f, int offset) {
    const uint32_t bg = background(f);
    std::vector<std::vector<uint64_t>> rows;
    for (int top = offset; top + kCell <= f.height; top += kCell) {
      std::vector<uint64_t> cells(static_cast<size_t>(f.width / kCell), 0);
      bool any = false;
      for (int c = 0; c < f.width / kCell; ++c)
        for (int dy = 0; dy < kCell; ++dy)
          for (int dx = 0; dx < kCell; ++dx)
            if (f.pixel(c * kCell + dx, top + dy) != bg) {
              cells[static_cast<size_t>(c)] |= uint64_t{1} << (dy * kCell + dx);
              any = true;
            }
      if (any) rows.push_back(std::move(cells));
    }
    return rows;
  }

  void add(uint64_t mask, char c) {
    const auto [at, added] = glyphs_.emplace(mask, c);
    EXPECT_TRUE(added || at->second == c)
        << "'" << c << "' and '" << at->second << "' look the same";
  }
  char glyph(uint64_t mask) const {
    const auto at = glyphs_.find(mask);
    return at == glyphs_.end() ? '?' : at->second;
  }

  std::map<uint64_t, char> glyphs_;
};

// Runs an image from power-on for `frames` frames, holding each key of `presses`
// for 6 frames from the frame given.
Frame run(const fs::path& image, int frames, std::vector<std::pair<int, GbaKey>> presses = {}) {
  auto runner = preview::openMgbaRunner(image, image.parent_path() / "run.sav");
  for (int f = 0; f < frames; ++f) {
    preview::KeyWord keys = 0;
    for (const auto& [at, key] : presses)
      if (f >= at && f < at + 6) keys |= preview::keyBit(key);
    runner->runFrame(keys);
  }
  return runner->frame();
}

struct Rom {
  const char* title;
  Bytes bytes;
  int32_t flags = 0;
};

class RealPocketNes : public ::testing::Test {
 protected:
  TempHome home;
  Session s = home.session();
  fs::path dir = home.root() / "work";
  MenuFont font;
  // Titles and the colours of the ROMs behind them.
  std::map<std::string, uint8_t> colours{
      {"ALPHA", 0x16}, {"BRAVO", 0x2A}, {"CHARLIE", 0x12}, {"DELTA", 0x28}, {"SLIP", 0x24}};

  void SetUp() override {
    if (!fs::exists(kEmulator))
      GTEST_SKIP() << "the PocketNES 9.99 image is not at " << kEmulator.string()
                   << "; these tests run what Quarvel builds through it";
    fs::create_directories(dir);
    const std::vector<std::string> alphabet{"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "0123456789"};
    const fs::path calibration = build("calibration.gba", {{alphabet[0].c_str(), colourRom(1)},
                                                           {alphabet[1].c_str(), colourRom(2)},
                                                           {alphabet[2].c_str(), colourRom(3)}});
    font.learn(run(calibration, kMenuFrames), alphabet);
    ASSERT_EQ(font.size(), 37u);  // the letters, the digits and the marker
  }

  Rom rom(const char* title) const { return {title, colourRom(colours.at(title))}; }

  // Builds the ROMs into an image as the build command does.
  fs::path build(const std::string& name, const std::vector<Rom>& roms,
                 compilation::BuildRequest request = {}) {
    s.roms.reset();
    for (size_t i = 0; i < roms.size(); ++i) {
      const fs::path p = dir / (std::string(roms[i].title) + std::to_string(i) + ".nes");
      writeFile(p, roms[i].bytes);
      RomEntry& e = s.roms[static_cast<int>(i)];
      splitPath(p, e.FileDir, e.FileName);
      e.Title = roms[i].title;
      e.Size = static_cast<int32_t>(roms[i].bytes.size());
      e.Flags = roms[i].flags;
    }
    if (request.emulator.empty()) request.emulator = kEmulator;
    ScriptedDialogs ui;
    const auto r = compilation::buildImage(s, ui, request, dir / name);
    EXPECT_TRUE(r.written) << name << ": " << r.error;
    return dir / name;
  }

  // The colour the screen shows while the ROM of `title` runs: an image of that
  // ROM alone has no menu, it starts at once.
  uint32_t gameColour(const std::string& title) {
    const fs::path alone = build("alone.gba", {rom(title.c_str())});
    const Screen screen = font.read(run(alone, kMenuFrames));
    EXPECT_TRUE(screen.solid) << title << " did not start on its own";
    return screen.solid.value_or(0);
  }
};

TEST_F(RealPocketNes, TheMenuWrapsToTheLastRomAndStartsTheOneChosen) {
  const std::vector<std::string> titles{"ALPHA", "BRAVO", "CHARLIE", "DELTA"};
  std::vector<Rom> roms;
  for (const auto& t : titles) roms.push_back(rom(t.c_str()));
  const fs::path image = build("four.gba", roms);

  const Screen menu = font.read(run(image, kMenuFrames));
  EXPECT_EQ(menu.lines, titles);
  EXPECT_EQ(menu.selected, 0);
  const Screen wrapped = font.read(run(image, kMenuFrames + 20, {{kMenuFrames, GbaKey::Up}}));
  ASSERT_EQ(wrapped.lines, titles);
  EXPECT_EQ(wrapped.selected, 3) << "UP on the first line selects the last ROM added";

  for (int n = 0; n < 4; ++n) {
    std::vector<std::pair<int, GbaKey>> presses;
    for (int k = 0; k < n; ++k) presses.emplace_back(kMenuFrames + 16 * k, GbaKey::Down);
    presses.emplace_back(kMenuFrames + 16 * n, GbaKey::A);
    const Screen started = font.read(run(image, kMenuFrames + 16 * n + 120, presses));
    ASSERT_TRUE(started.solid) << "DOWN " << n << " times and A started nothing";
    EXPECT_EQ(*started.solid, gameColour(titles[static_cast<size_t>(n)]))
        << "DOWN " << n << " times and A";
  }
}

// For each image, what the emulator shows is what the check says: a menu of the
// entries it lists, the one entry it lists started at once, or no menu at all.
TEST_F(RealPocketNes, TheCheckSaysWhatTheEmulatorShows) {
  const Bytes release = ReadWholeFile(kEmulator);
  Bytes slip = rom("SLIP").bytes;
  slip[3] = '\x1B';
  Bytes splash(76800, '\0');
  for (size_t i = 0; i < splash.size(); i += 2) splash[i] = static_cast<char>(i / 480 % 31);
  writeFile(dir / "splash.raw", splash);
  writeFile(dir / "padded.gba", release + Bytes(65536 - release.size(), '\xFF'));
  const Rom note{"NOTE", Bytes(64, 'n'), flags::Special64};
  const Rom big{"BIG", Bytes(3072, 'b'), flags::Special3072};
  const Bytes a = rom("ALPHA").bytes, b = rom("BRAVO").bytes, c = rom("CHARLIE").bytes;

  compilation::BuildRequest aligned, withSplash, trimmed;
  aligned.align = true;
  withSplash.splash = dir / "splash.raw";
  trimmed.emulator = dir / "padded.gba";
  trimmed.trimEmulator = compilation::BuildRequest::Trim::Yes;
  struct Case {
    std::string what;
    fs::path image;
    std::vector<std::string> listed;  // what the emulator must show
    bool splash = false;
  };
  const auto abc = std::vector<Rom>{rom("ALPHA"), rom("BRAVO"), rom("CHARLIE")};
  auto handMade = [&](const std::string& name, const Bytes& bytes) {
    writeFile(dir / name, bytes);
    return dir / name;
  };
  const Case cases[] = {
      {"plain", build("plain.gba", abc), {"ALPHA", "BRAVO", "CHARLIE"}},
      {"aligned",
       build("aligned.gba", {rom("ALPHA"), {"BRAVO", b + "odd"}, rom("CHARLIE")}, aligned),
       {"ALPHA", "BRAVO", "CHARLIE"}},
      {"splash", build("splash.gba", abc, withSplash), {"ALPHA", "BRAVO", "CHARLIE"}, true},
      {"aligned behind a splash",
       build("both.gba", abc,
             [&] {
               auto r = withSplash;
               r.align = true;
               return r;
             }()),
       {"ALPHA", "BRAVO", "CHARLIE"},
       true},
      {"64-byte entry in the middle",
       build("middle.gba", {rom("ALPHA"), note, rom("BRAVO")}),
       {"ALPHA"}},
      {"3072-byte entry in the middle",
       build("big.gba", {rom("ALPHA"), rom("BRAVO"), big, rom("CHARLIE")}),
       {"ALPHA", "BRAVO"}},
      {"64-byte entry last",
       build("last.gba", {rom("ALPHA"), rom("BRAVO"), note}),
       {"ALPHA", "BRAVO"}},
      {"repaired signature",
       build("slip.gba", {rom("ALPHA"), {"SLIP", slip}, rom("CHARLIE")}),
       {"ALPHA", "SLIP", "CHARLIE"}},
      {"padded emulator, trimmed",
       build("trimmed.gba", abc, trimmed),
       {"ALPHA", "BRAVO", "CHARLIE"}},
      {"4 uncounted bytes between two entries",
       handMade("gap.gba", release + imageEntry("ALPHA", a) + Bytes(4, '\0') +
                               imageEntry("BRAVO", b) + imageEntry("CHARLIE", c)),
       {"ALPHA"}},
      {"248 zero bytes in front of the first entry",
       handMade("zeros.gba", release + Bytes(248, '\0') + imageEntry("ALPHA", a) +
                                 imageEntry("BRAVO", b) + imageEntry("CHARLIE", c)),
       {},
       true},
      {"padded emulator, not trimmed",
       handMade("untrimmed.gba", ReadWholeFile(dir / "padded.gba") + imageEntry("ALPHA", a) +
                                     imageEntry("BRAVO", b) + imageEntry("CHARLIE", c)),
       {},
       true},
  };
  std::map<std::string, uint32_t> games;
  for (const auto& title : {"ALPHA", "BRAVO", "CHARLIE"}) games[title] = gameColour(title);

  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const compilation::ImageCheck check = compilation::checkImage(ReadWholeFile(k.image));
    std::vector<std::string> listed;
    for (const auto& e : check.entries)
      if (e.listed()) listed.push_back(e.header.titleText());
    EXPECT_EQ(listed, k.listed) << "the check";
    EXPECT_EQ(check.splash, k.splash) << "the check";

    const Screen screen = font.read(run(k.image, k.splash ? kMenuFramesAfterSplash : kMenuFrames));
    if (k.listed.size() == 1) {
      ASSERT_TRUE(screen.solid) << "the one entry did not start at once";
      EXPECT_EQ(*screen.solid, games[k.listed[0]]);
    } else if (k.listed.empty()) {
      EXPECT_TRUE(screen.lines.empty()) << "a menu where the check sees none";
      if (screen.solid) {
        for (const auto& [title, colour] : games) EXPECT_NE(*screen.solid, colour) << title;
      }
    } else {
      EXPECT_EQ(screen.lines, k.listed) << "the emulator's menu";
    }
  }
}

// Looking at the menu, or starting a game from it, stores nothing in the save:
// closing such a preview has no save to ask about.
TEST_F(RealPocketNes, NeitherTheMenuNorAStartedGameStoresASave) {
  const fs::path image = build("two.gba", {rom("ALPHA"), rom("BRAVO")});
  for (const bool startGame : {false, true}) {
    auto runner = preview::openMgbaRunner(image, dir / "two.sav");
    for (int f = 0; f < kMenuFrames + 300; ++f)
      runner->runFrame(startGame && f >= kMenuFrames && f < kMenuFrames + 6
                           ? preview::keyBit(GbaKey::A)
                           : preview::KeyWord{0});
    EXPECT_FALSE(runner->saveChanged()) << (startGame ? "a game started" : "the menu");
  }
}

}  // namespace
}  // namespace quarvel::test
