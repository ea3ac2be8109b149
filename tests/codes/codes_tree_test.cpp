#include "codes/codes_tree.h"

#include <gtest/gtest.h>

namespace quarvel::codes {
namespace {

using Lines = std::vector<Bytes>;

// Lines of one game as the reader stores them, with their tree shape:
//  1 Lives            top
//  2 <Weapons         group: 3, 4
//  5 Start level      value list: 6, 7, 8
//  9 Moon jump        top again, after the value list
const Lines kGame = {
    "$0x $0x0010 A9:AD - Lives",       "<Weapons",
    "$0x $0x0020 01:02 - Sword",       "$0x $0x0021 01:02 - Shield",
    "$0x $0x0030 00:&& - Start level", "&&x $0x0030 00:01 - Level 2",
    "&&x $0x0030 00:02 - Level 3",     "&&x $0x0030 00:03 - Level 4",
    "$0x $0x0040 XX - Moon jump",
};

// The tree as text: top-level nodes, children indented, ticks marked.
std::vector<std::string> shape(const CodesTree& t) {
  std::vector<std::string> out;
  for (const auto& n : t.nodes) {
    out.push_back((n.ticked ? "[x] " : "[ ] ") + n.text);
    for (const auto& c : n.children) out.push_back((c.ticked ? "  [x] " : "  [ ] ") + c.text);
  }
  return out;
}

TEST(CodesTree, GroupsAndValueListsTakeTheLinesAfterThem) {
  EXPECT_EQ(shape(buildCodesTree(kGame, "")),
            (std::vector<std::string>{"[ ] Lives", "[ ] <Weapons", "  [ ] Sword", "  [ ] Shield",
                                      "[ ] Start level", "  [ ] Level 2", "  [ ] Level 3",
                                      "  [ ] Level 4", "[ ] Moon jump"}));
  // A group goes on past a value list's end only until the next heading.
  const Lines mixed = {"$0x $0x1 00:01 - Loose",    "<G",
                       "$0x $0x2 00:01 - In group", "$0x $0x3 00:&& - V",
                       "&&x $0x3 00:01 - v1",       "$0x $0x4 00:01 - After"};
  EXPECT_EQ(shape(buildCodesTree(mixed, "")),
            (std::vector<std::string>{"[ ] Loose", "[ ] <G", "  [ ] In group", "[ ] V", "  [ ] v1",
                                      "[ ] After"}));
  EXPECT_EQ(availableCodes(buildCodesTree(kGame, "")), 7);
}

TEST(CodesTree, StoreAndRestoreRoundTripThroughHackNodes) {
  const Lines thirteen(13, "$0x $0x10 00:01 - c");
  CodesTree t = buildCodesTree(thirteen, "1\r\n13\r\n");
  for (size_t i = 0; i < t.nodes.size(); ++i) EXPECT_EQ(t.nodes[i].ticked, i == 0 || i == 12) << i;
  EXPECT_EQ(storeHackNodes(t), "1\r\n13\r\n");

  CodesTree g = buildCodesTree(kGame, "");
  NodeCheck(g, {0, -1}, true);  // Lives
  NodeCheck(g, {2, 1}, true);   // Level 3
  NodeCheck(g, {3, -1}, true);  // Moon jump
  const Bytes stored = storeHackNodes(g);
  EXPECT_EQ(stored, "1\r\n7\r\n9\r\n");
  EXPECT_EQ(shape(buildCodesTree(kGame, stored)), shape(g));

  RomEntry e;
  CodesTree none = buildCodesTree(kGame, "");
  setgg(e, 4, none);
  EXPECT_EQ(e.HackGame, 4);  // the game stays chosen with nothing ticked
  EXPECT_EQ(e.HackNodes, "");
  EXPECT_EQ(listedOrdinals("2\r\n5\r\nx\r\n"), (std::vector<long long>{2, 5}));
}

TEST(CodesTree, TickRules) {
  CodesTree t = buildCodesTree(kGame, "");
  NodeCheck(t, {2, 0}, true);
  NodeCheck(t, {2, 1}, true);  // the second value unticks the first
  EXPECT_FALSE(t.nodes[2].children[0].ticked);
  EXPECT_TRUE(t.nodes[2].children[1].ticked);
  NodeCheck(t, {2, -1}, true);  // a value-list heading cannot be ticked
  EXPECT_FALSE(t.nodes[2].ticked);

  NodeCheck(t, {1, -1}, true);  // a group heading ticks its group
  EXPECT_TRUE(t.nodes[1].children[0].ticked && t.nodes[1].children[1].ticked);
  NodeCheck(t, {1, 0}, false);  // a child leaves its heading alone
  EXPECT_TRUE(t.nodes[1].ticked);
  EXPECT_TRUE(t.nodes[1].children[1].ticked);
  NodeCheck(t, {1, -1}, false);
  EXPECT_FALSE(t.nodes[1].children[0].ticked || t.nodes[1].children[1].ticked);

  const CodesTree before = t;
  NodeCheck(t, {9, -1}, true);
  NodeCheck(t, {1, 5}, true);
  EXPECT_EQ(shape(t), shape(before));
}

TEST(CodesTree, ValuesOfTheSameTextStayTickedTogether) {
  const Lines same = {"$0x $0x3 00:&& - V", "&&x $0x3 00:01 - same", "&&x $0x3 00:02 - same",
                      "&&x $0x3 00:03 - other"};
  CodesTree t = buildCodesTree(same, "4\r\n");
  NodeCheck(t, {0, 0}, true);
  NodeCheck(t, {0, 1}, true);
  EXPECT_EQ(storeHackNodes(t), "2\r\n3\r\n");
}

}  // namespace
}  // namespace quarvel::codes
