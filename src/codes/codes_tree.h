// The codes tree of one game as plain data: one node per stored line, at most
// two levels, so numbering the nodes in tree order gives each node the number
// of its line. A ROM's ticks are kept as those numbers (HackNodes).
#pragma once

#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/hack_lines.h"
#include "core/rom_entry.h"

namespace quarvel::codes {

struct CodeNode {
  Bytes text;  // the description, or the whole line of a group heading ("<...")
  bool ticked = false;
  std::vector<CodeNode> children;  // only top-level nodes have any
};

struct CodesTree {
  std::vector<CodeNode> nodes;  // the top level
};

// A node: its top-level index, and its index among that node's children (-1 for
// the top-level node itself).
struct NodeRef {
  int top = 0;
  int child = -1;
};

// The tree of a game's lines, with the nodes listed in `hackNodes` ticked. A
// group heading ("<") takes the lines after it as children; a code line holding
// "&&" heads a value list and takes the "&&" lines right after it; every other
// line is a top-level node.
CodesTree buildCodesTree(const HackLines& lines, std::string_view hackNodes);

// The tick rules, after the user set `ref` to `ticked`: a value-list heading
// cannot be ticked; a group heading ticks or unticks its whole group; ticking a
// value unticks the other values of its list. Out-of-range refs change nothing.
void NodeCheck(CodesTree& tree, NodeRef ref, bool ticked);

// The ordinals of the ticked nodes in tree order, each followed by CR LF.
Bytes storeHackNodes(const CodesTree& tree);

// Stores the tree into an entry: its chosen game row and its ticks.
void setgg(RomEntry& e, int gameRow, const CodesTree& tree);

// The whole numbers a HackNodes text lists (a listed 13 names node 13 only).
std::vector<long long> listedOrdinals(std::string_view hackNodes);

// The codes a user can pick: every node but the value-list headings that have
// values under them and the group headings, which hold no code themselves
// (unless their line has "=&&").
int availableCodes(const CodesTree& tree);

}  // namespace quarvel::codes
