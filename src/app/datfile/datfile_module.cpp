// Reading the ROM database out of an XML dump database through pugixml, in a
// module of its own (libquarvel-datfile.so): quarvel-cli starts without
// pugixml, and loads it only to import a database.
#include <algorithm>
#include <functional>
#include <pugixml.hpp>

#include "core/biglist_import.h"
#include "core/codepage.h"
#include "core/files.h"

namespace quarvel {
namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isCrcText(std::string_view s) {
  return s.size() == 8 && std::all_of(s.begin(), s.end(), isHexDigit);
}

// The dump-state marks GoodNES writes in brackets, which the XML sources keep
// apart from the name.
enum class DumpState { Unknown, Verified, Bad, Overdump };

struct Record {
  std::string crc;       // as found in the source
  std::string fullName;  // UTF-8
  DumpState state = DumpState::Unknown;
};

DumpState hashStatus(std::string_view status) {
  status = trimXmlSpace(status);
  if (iequals(status, "GoodNES Verified Image") || iequals(status, "Verified Image"))
    return DumpState::Verified;
  if (iequals(status, "Known Bad Image")) return DumpState::Bad;
  if (iequals(status, "Overdumped Image")) return DumpState::Overdump;
  return DumpState::Unknown;
}

DumpState romStatus(std::string_view status) {
  status = trimXmlSpace(status);
  if (iequals(status, "verified")) return DumpState::Verified;
  if (iequals(status, "baddump")) return DumpState::Bad;
  return DumpState::Unknown;
}

std::string_view markOf(DumpState state, std::string_view fullName) {
  switch (state) {
    case DumpState::Verified:
      return "[!]";
    case DumpState::Bad:
      return "[b]";
    case DumpState::Overdump:
      // An overdump numbered in the name ("[o1]") already says so.
      return fullName.find("[o") == std::string_view::npos ? "[o]" : "";
    case DumpState::Unknown:
      break;
  }
  return "";
}

BigListEntry toEntry(const Record& r) {
  BigListEntry e;
  e.Crc.set(asciiLower(r.crc));
  const GoodNameParts parts = splitGoodName(r.fullName);
  std::string codes = parts.codes;
  const std::string_view mark = markOf(r.state, r.fullName);
  if (!mark.empty()) {
    if (!codes.empty()) codes += ' ';
    codes += mark;
  }
  e.GoodName = utf8ToCp1252(parts.name);
  e.GoodCodes = utf8ToCp1252(codes);
  return e;
}

// One child of a <hashfile>: a <hash> with its crc32, name and status.
void readHash(const pugi::xml_node& hash, std::vector<BigListEntry>& out) {
  if (std::string_view(hash.name()) != "hash") return;
  const std::string_view crc = hash.attribute("crc32").as_string();
  if (!isCrcText(crc)) return;
  out.push_back(toEntry({std::string(crc), hash.attribute("name").as_string(),
                         hashStatus(hash.child("status").child_value())}));
}

// One child of a <datafile>: a <game> or <machine> and its <rom> lines.
void readGame(const pugi::xml_node& game, std::vector<BigListEntry>& out) {
  const std::string_view kind = game.name();
  if (kind != "game" && kind != "machine") return;
  const char* name = game.attribute("name").as_string();
  for (const pugi::xml_node rom : game.children("rom")) {
    const std::string_view crc = rom.attribute("crc").as_string();
    if (!isCrcText(crc)) continue;
    out.push_back(
        toEntry({std::string(crc), name, romStatus(rom.attribute("status").as_string())}));
  }
}

DumpDatabaseError notXml(const std::string& what, size_t offset) {
  return DumpDatabaseError("not an XML file: " + what + " at byte " + std::to_string(offset));
}

enum class Markup { Start, SelfClosed, End, Other };

// Offset just past the markup that starts with the '<' at `at`, or npos when it
// never ends; `kind` tells what it was (comments, CDATA, declarations: Other).
size_t markupEnd(std::string_view x, size_t at, Markup& kind) {
  constexpr size_t npos = std::string_view::npos;
  const auto past = [&](std::string_view close, size_t from) {
    const size_t e = x.find(close, from);
    return e == npos ? npos : e + close.size();
  };
  const std::string_view rest = x.substr(at);
  kind = Markup::Other;
  if (rest.starts_with("<!--")) return past("-->", at + 4);
  if (rest.starts_with("<![CDATA[")) return past("]]>", at + 9);
  if (rest.starts_with("<?")) return past("?>", at + 2);
  // A document type may hold an internal subset in brackets; a '>' inside
  // them, or inside quotes, does not end the markup.
  const bool declaration = rest.starts_with("<!");
  if (!declaration) kind = rest.starts_with("</") ? Markup::End : Markup::Start;
  char quote = 0;
  int depth = 0;
  for (size_t i = at + (declaration ? 2 : 1); i < x.size(); ++i) {
    const char c = x[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (declaration && (c == '[' || c == ']')) {
      depth += c == '[' ? 1 : -1;
    } else if (c == '>' && depth <= 0) {
      if (kind == Markup::Start && x[i - 1] == '/') kind = Markup::SelfClosed;
      return i + 1;
    }
  }
  return npos;
}

std::string tagName(std::string_view tag) {
  tag.remove_prefix(1);
  return std::string(tag.substr(0, tag.find_first_of(" \t\r\n/>")));
}

// Calls each(child, offset) for every element directly inside the root element,
// after rootFound(name). The file's text is only scanned here; each child is
// parsed on its own, so the tree in memory is never more than one record.
void eachRootChild(std::string_view x, const std::function<void(const std::string&)>& rootFound,
                   const std::function<void(std::string_view, size_t)>& each) {
  size_t pos = 0, childAt = 0;
  int depth = 0;
  bool rootSeen = false;
  for (;;) {
    const size_t lt = x.find('<', pos);
    if (lt == std::string_view::npos) break;
    Markup kind;
    const size_t end = markupEnd(x, lt, kind);
    if (end == std::string_view::npos) throw notXml("markup that does not end", lt);
    pos = end;
    if (kind == Markup::Other) continue;
    if (depth == 0) {
      if (kind == Markup::End) throw notXml("an end tag without its start", lt);
      rootSeen = true;
      rootFound(tagName(x.substr(lt, end - lt)));
      if (kind == Markup::SelfClosed) return;
      depth = 1;
      continue;
    }
    if (kind == Markup::End) {
      if (--depth == 0) return;
      if (depth == 1) each(x.substr(childAt, end - childAt), childAt);
      continue;
    }
    if (depth == 1) childAt = lt;
    if (kind == Markup::SelfClosed) {
      if (depth == 1) each(x.substr(lt, end - lt), lt);
      continue;
    }
    ++depth;
  }
  throw notXml(rootSeen ? "the root element does not end" : "no element", x.size());
}

// Texts in UTF-16 or UTF-32 cannot be scanned byte by byte; they are parsed whole.
bool byteScannable(std::string_view x) {
  const std::string_view head = x.substr(0, 4);
  return head.find('\0') == std::string_view::npos && !x.starts_with("\xFE\xFF") &&
         !x.starts_with("\xFF\xFE");
}

std::vector<BigListEntry> readDumpDatabase(std::string_view xml) {
  std::vector<BigListEntry> entries;
  enum class Kind { Hash, Dat } kind = Kind::Hash;
  const auto rootFound = [&kind](const std::string& rootName) {
    if (rootName == "hashfile")
      kind = Kind::Hash;
    else if (rootName == "datafile")
      kind = Kind::Dat;
    else
      throw DumpDatabaseError("not a dump database: the XML root is <" + rootName +
                              ">, expected <hashfile> or <datafile>");
  };
  // A database larger than the program reads is of no use; stop before holding it.
  const size_t maxEntries = kDatabaseLimit.bytes / kSmallestDatabaseRecord;
  const auto read = [&](const pugi::xml_node& node) {
    (kind == Kind::Hash ? readHash : readGame)(node, entries);
    if (entries.size() > maxEntries)
      throw DumpDatabaseError("more ROMs than the ROM database can hold");
  };
  // Each child is parsed without the declaration, so the encoding it names is passed on.
  const bool latin1 =
      asciiLower(xml.substr(0, std::min(xml.find("?>"), size_t(200)))).find("iso-8859-1") !=
      std::string::npos;
  if (byteScannable(xml)) {
    pugi::xml_document doc;
    eachRootChild(xml, rootFound, [&](std::string_view child, size_t offset) {
      const pugi::xml_parse_result parsed =
          doc.load_buffer(child.data(), child.size(), pugi::parse_default,
                          latin1 ? pugi::encoding_latin1 : pugi::encoding_utf8);
      if (!parsed) throw notXml(parsed.description(), offset + size_t(parsed.offset));
      read(doc.first_child());
    });
  } else {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) throw notXml(parsed.description(), size_t(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    rootFound(root.name());
    for (const pugi::xml_node child : root.children()) read(child);
  }

  // Stable, so that of several records with one CRC the first in the source stays.
  const auto byCrc = [](const BigListEntry& a, const BigListEntry& b) {
    return a.Crc.view() < b.Crc.view();
  };
  std::stable_sort(entries.begin(), entries.end(), byCrc);
  const auto sameCrc = [](const BigListEntry& a, const BigListEntry& b) { return a.Crc == b.Crc; };
  entries.erase(std::unique(entries.begin(), entries.end(), sameCrc), entries.end());
  return entries;
}

}  // namespace
}  // namespace quarvel

extern "C" __attribute__((visibility("default"))) bool quarvel_import_dump_database(
    std::string_view xml, std::vector<quarvel::BigListEntry>* entries, std::string* problem) {
  try {
    *entries = quarvel::readDumpDatabase(xml);
    return true;
  } catch (const std::exception& e) {
    *problem = e.what();
    return false;
  }
}
