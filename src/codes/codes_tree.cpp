/*
 * Turns one game's stored lines into a two-level tree of nodes with ticks, and the ticks back into
 * a list of ordinals. buildCodesTree makes one node per line in line order and storeHackNodes
 * counts the nodes in that same order, so a number names the same line on both trips. NodeCheck
 * applies the tick rules in between, and setgg puts the result into a ROM entry.
 */
#include "codes/codes_tree.h"

#include <algorithm>

#include "codes/hack_games.h"

namespace quarvel::codes {
namespace {

bool isGroup(std::string_view text) { return !text.empty() && text.front() == '<'; }
bool has(std::string_view s, std::string_view what) { return s.find(what) != s.npos; }

}  // namespace

std::vector<long long> listedOrdinals(std::string_view hackNodes) {
  std::vector<long long> out;
  size_t start = 0;
  while (start < hackNodes.size()) {
    size_t end = hackNodes.find("\r\n", start);
    if (end == std::string_view::npos) end = hackNodes.size();
    long long n = 0;
    // A piece that parseInt refuses is skipped and the others still count.
    if (parseInt(hackNodes.substr(start, end - start), n)) out.push_back(n);
    // Past the last piece this lands beyond the size, which ends the loop.
    start = end + 2;
  }
  return out;
}

CodesTree buildCodesTree(const HackLines& lines, std::string_view hackNodes) {
  const std::vector<long long> listed = listedOrdinals(hackNodes);
  auto isListed = [&](long long n) {
    return std::find(listed.begin(), listed.end(), n) != listed.end();
  };

  CodesTree t;
  int parent = -1;
  bool inValueList = false;
  long long count = 0;
  for (const std::string_view line : lines) {
    // The first line without "&&" ends a value list and goes to the top level, even when a group
    // was open before the list.
    if (!has(line, "&&") && inValueList) {
      inValueList = false;
      parent = -1;
    }
    // Points into a vector that the next push_back may move, so it is used before the loop comes
    // round.
    CodeNode* added = nullptr;
    const bool valueListHeading = line.compare(0, 3, "$0x") == 0 && has(line, "&&");
    if (isGroup(line) || valueListHeading) {
      inValueList = inValueList || valueListHeading;
      t.nodes.push_back({isGroup(line) ? Bytes(line) : lineDescription(line), false, {}});
      parent = static_cast<int>(t.nodes.size()) - 1;
      added = &t.nodes.back();
    } else if (parent >= 0) {
      auto& children = t.nodes[static_cast<size_t>(parent)].children;
      children.push_back({lineDescription(line), false, {}});
      added = &children.back();
    } else {
      t.nodes.push_back({lineDescription(line), false, {}});
      added = &t.nodes.back();
    }
    added->ticked = isListed(++count);
  }
  return t;
}

void NodeCheck(CodesTree& tree, NodeRef ref, bool ticked) {
  if (ref.top < 0 || static_cast<size_t>(ref.top) >= tree.nodes.size()) return;
  CodeNode& top = tree.nodes[static_cast<size_t>(ref.top)];
  if (ref.child < 0) {
    top.ticked = ticked;
    // Only a heading with values under it refuses the tick; one without any acts as a plain code.
    if (ticked && !isGroup(top.text) && !top.children.empty()) {
      top.ticked = false;  // a value-list heading is no code to tick
    } else if (!top.children.empty() && isGroup(top.text)) {
      for (CodeNode& c : top.children) c.ticked = ticked;
    }
    return;
  }
  if (static_cast<size_t>(ref.child) >= top.children.size()) return;
  CodeNode& node = top.children[static_cast<size_t>(ref.child)];
  node.ticked = ticked;
  if (!isGroup(top.text)) {
    // At most one value of a list at a time.
    for (CodeNode& sibling : top.children)
      if (sibling.text != node.text) sibling.ticked = false;
  }
}

Bytes storeHackNodes(const CodesTree& tree) {
  Bytes out;
  long long n = 0;
  auto visit = [&](const CodeNode& node) {
    // Unticked nodes count too: for "<A", "x" and "y" with only y ticked, the result is "3" and CR
    // LF.
    ++n;
    if (node.ticked) out += std::to_string(n) + "\r\n";
  };
  for (const CodeNode& top : tree.nodes) {
    visit(top);
    for (const CodeNode& c : top.children) visit(c);
  }
  return out;
}

void setgg(RomEntry& e, int gameRow, const CodesTree& tree) {
  e.HackGame = gameRow;
  e.HackNodes = storeHackNodes(tree);
}

// A plain code beside a value list of three gives 1 + 3 = 4.
int availableCodes(const CodesTree& tree) {
  int n = 0;
  for (const CodeNode& top : tree.nodes) {
    if (isGroup(top.text))
      n += has(top.text, "=&&") ? 1 : 0;
    else if (top.children.empty())
      ++n;
    n += static_cast<int>(top.children.size());
  }
  return n;
}

}  // namespace quarvel::codes
