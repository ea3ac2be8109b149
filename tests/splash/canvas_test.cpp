// Placing pictures on the 240x160 canvas, stretched or not, and reading the
// canvas back as RAW words.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "splash/picture.h"

namespace quarvel::splash {
namespace {

// A picture whose every pixel differs from its neighbours.
Picture pattern(int w, int h) {
  Picture p(w, h);
  // The casts wrap each channel at 256, so at x = 40, y = 0 red is 280 - 256 = 24. A step right
  // still changes red by 7 and a step down by 1, so a picture shifted by one pixel cannot pass for
  // the right one.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.at(x, y) = rgb(uint8_t(x * 7 + y), uint8_t(y * 13 + x * 3), uint8_t((x ^ y) * 5));
  return p;
}

TEST(Canvas, APictureOfExactlyTheCanvasSizeComesOutTheSameStretchedOrNot) {
  const Picture src = pattern(240, 160);
  EXPECT_EQ(placeOnCanvas(src, true).pixels, src.pixels);
  EXPECT_EQ(placeOnCanvas(src, false).pixels, src.pixels);
}

TEST(Canvas, UnstretchedSitsAtTheTopLeftOnBlackAndIsCutAtTheEdges) {
  // 100x50 leaves black to the right and below, 300x200 is cut on both sides, and 250x20 is cut at
  // the right but leaves black below. The last one fails if width and height share one limit.
  for (const auto& [w, h] : {std::pair{100, 50}, std::pair{300, 200}, std::pair{250, 20}}) {
    const Picture src = pattern(w, h);
    const Picture c = placeOnCanvas(src, false);
    ASSERT_EQ(c.width, 240);
    ASSERT_EQ(c.height, 160);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 240; ++x)
        ASSERT_EQ(c.at(x, y), x < w && y < h ? src.at(x, y) : 0u)
            << w << "x" << h << " at " << x << "," << y;
  }
}

TEST(Canvas, StretchedFillsTheWholeCanvasWhateverTheSize) {
  const ColorRef teal = rgb(0, 128, 128);
  // One colour has to come back exactly, so weights that do not add up to a whole pixel show as a
  // darker or lighter value. 7x1000 grows across while it shrinks down, and 1999x3 does the
  // reverse.
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{100, 50}, std::pair{300, 200},
                             std::pair{7, 1000}, std::pair{1999, 3}}) {
    const Picture c = placeOnCanvas(Picture(w, h, teal), true);
    ASSERT_EQ(c.pixels.size(), size_t(kPixels));
    for (const ColorRef px : c.pixels) ASSERT_EQ(px, teal) << w << "x" << h;
  }
}

TEST(Canvas, StretchingScalesWidthAndHeightIndependently) {
  // Four quadrants of a 2x2 picture become four 120x80 blocks.
  Picture src(2, 2);
  src.at(0, 0) = rgb(255, 0, 0);
  src.at(1, 0) = rgb(0, 255, 0);
  src.at(0, 1) = rgb(0, 0, 255);
  src.at(1, 1) = rgb(255, 255, 255);
  const Picture c = placeOnCanvas(src, true);
  // Source pixel edges fall exactly on canvas pixel edges here, so nothing is blended: x = 119
  // still reads source column 0 and x = 120 reads column 1.
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(c.at(x, y), src.at(x / 120, y / 80)) << x << "," << y;
}

// The stretched canvas worked out the plain way: each canvas pixel the mean of
// the source pixels it covers, weighted by the area covered.
Picture areaMeans(const Picture& src) {
  Picture c(kWidth, kHeight);
  const uint64_t W = uint64_t(src.width), H = uint64_t(src.height);
  // Length shared by canvas pixel d and source pixel s, in units so fine that both have
  // whole-number edges. With 7 source columns, canvas pixel 34 spans 238 to 245 and source pixel 0
  // ends at 240, so they share 2 units and source pixel 1 gets the other 5.
  auto overlap = [](uint64_t d, uint64_t from, uint64_t s, uint64_t to) {
    const uint64_t lo = std::max(d * from, s * to), hi = std::min((d + 1) * from, (s + 1) * to);
    return hi > lo ? hi - lo : 0;
  };
  for (uint64_t dy = 0; dy < kHeight; ++dy)
    for (uint64_t dx = 0; dx < kWidth; ++dx) {
      uint64_t sum[3] = {};
      // Starts at the source row holding the canvas pixel's upper edge and stops at the first row
      // beginning at or past its lower edge. For H = 200 and dy = 0 that is rows 0 and 1, with
      // overlaps 160 and 40, which add up to H.
      for (uint64_t sy = dy * H / kHeight; sy < H && sy * kHeight < (dy + 1) * H; ++sy)
        for (uint64_t sx = dx * W / kWidth; sx < W && sx * kWidth < (dx + 1) * W; ++sx) {
          const uint64_t a = overlap(dx, W, sx, kWidth) * overlap(dy, H, sy, kHeight);
          const ColorRef px = src.at(int(sx), int(sy));
          sum[0] += redOf(px) * a;
          sum[1] += greenOf(px) * a;
          sum[2] += blueOf(px) * a;
        }
      // The areas of one canvas pixel add up to W * H, so that is the divisor; adding half of it
      // first rounds to the nearest value instead of down.
      auto mean = [&](int ch) { return uint8_t((sum[ch] + W * H / 2) / (W * H)); };
      c.at(int(dx), int(dy)) = rgb(mean(0), mean(1), mean(2));
    }
  return c;
}

TEST(Canvas, RowByRowStretchingGivesTheAreaMeansOfTheWholePicture) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 1000}, std::pair{1999, 3},
                             std::pair{301, 199}, std::pair{240, 160}, std::pair{1000, 700}}) {
    const Picture src = pattern(w, h);
    CanvasStretcher rows(w, h);
    EXPECT_THROW(rows.canvas(), std::logic_error);  // not all rows yet
    // Rows go in from the top, each as a pointer to its first pixel in the shared array, and
    // canvas() may be read only once all h of them are in.
    for (int y = 0; y < h; ++y) rows.addRow(&src.pixels[size_t(y) * size_t(w)]);
    const Picture expected = areaMeans(src);
    EXPECT_EQ(rows.canvas().pixels, expected.pixels) << w << "x" << h;
    // Stretching in one call has to agree bit for bit with the row-by-row way, so neither may
    // round differently.
    EXPECT_EQ(placeOnCanvas(src, true).pixels, expected.pixels) << w << "x" << h;
  }
}

TEST(Canvas, ShrinkingAveragesTheCoveredPixels) {
  // Columns alternate black and 200-grey; halving the width gives 100-grey.
  Picture src(480, 160);
  // Canvas column x covers source columns 2x and 2x + 1, giving (0 + 200) / 2 = 100. Picking one
  // of the two columns would give 0 or 200.
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 480; ++x) src.at(x, y) = x % 2 ? rgb(200, 200, 200) : 0;
  const Picture c = placeOnCanvas(src, true);
  for (const ColorRef px : c.pixels) ASSERT_EQ(px, rgb(100, 100, 100));
}

TEST(Canvas, RowsBecomeWordsWithTheirPercentageAfterEachRowButTheFirst) {
  Picture canvas(240, 160);
  canvas.at(0, 0) = rgb(255, 255, 255);
  canvas.at(239, 159) = rgb(0, 0, 255);
  std::vector<int> percents;
  const auto words = canvasToWords(canvas, [&](int p) { percents.push_back(p); });
  ASSERT_EQ(words.size(), size_t(kPixels));
  EXPECT_EQ(words.front(), 32767);
  EXPECT_EQ(words.back(), 31744);
  // Entry i belongs to row i + 1, and the figures are row * 100 / 159 cut to a whole number.
  // Dividing by the last row's index, not by the 160 rows, is what lets the final report reach
  // 100.
  ASSERT_EQ(percents.size(), 159u);
  EXPECT_EQ(percents.front(), 0);   // row 1: 0.63%
  EXPECT_EQ(percents[1], 1);        // row 2: 1.26%
  EXPECT_EQ(percents[79 - 1], 49);  // row 79: 49.69%
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

}  // namespace
}  // namespace quarvel::splash
