#include "core/biglist_import.h"

#include <algorithm>
#include <pugixml.hpp>

#include "core/codepage.h"
#include "core/files.h"

namespace quarvel {
namespace {

std::string_view trimXmlSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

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

void readHashFile(const pugi::xml_node& root, std::vector<Record>& out) {
  for (const pugi::xml_node hash : root.children("hash")) {
    const std::string_view crc = hash.attribute("crc32").as_string();
    if (!isCrcText(crc)) continue;
    out.push_back({std::string(crc), hash.attribute("name").as_string(),
                   hashStatus(hash.child("status").child_value())});
  }
}

void readDatFile(const pugi::xml_node& root, std::vector<Record>& out) {
  for (const pugi::xml_node game : root.children()) {
    const std::string_view kind = game.name();
    if (kind != "game" && kind != "machine") continue;
    const char* name = game.attribute("name").as_string();
    for (const pugi::xml_node rom : game.children("rom")) {
      const std::string_view crc = rom.attribute("crc").as_string();
      if (!isCrcText(crc)) continue;
      out.push_back({std::string(crc), name, romStatus(rom.attribute("status").as_string())});
    }
  }
}

}  // namespace

GoodNameParts splitGoodName(std::string_view fullName) {
  const size_t paren = fullName.find(" (");
  const size_t bracket = fullName.find(" [");
  const size_t cut = std::min(paren, bracket);
  if (cut == std::string_view::npos) return {std::string(trimXmlSpace(fullName)), {}};
  return {std::string(trimXmlSpace(fullName.substr(0, cut))),
          std::string(trimXmlSpace(fullName.substr(cut + 1)))};
}

std::vector<BigListEntry> importDumpDatabase(std::string_view xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed)
    throw DumpDatabaseError("not an XML file: " + std::string(parsed.description()) + " at byte " +
                            std::to_string(parsed.offset));
  const pugi::xml_node root = doc.document_element();
  const std::string_view rootName = root.name();
  std::vector<Record> records;
  if (rootName == "hashfile")
    readHashFile(root, records);
  else if (rootName == "datafile")
    readDatFile(root, records);
  else
    throw DumpDatabaseError("not a dump database: the XML root is <" + std::string(rootName) +
                            ">, expected <hashfile> or <datafile>");

  std::vector<BigListEntry> entries;
  entries.reserve(records.size());
  for (const Record& r : records) entries.push_back(toEntry(r));
  // Stable, so that of several records with one CRC the first in the source stays.
  const auto byCrc = [](const BigListEntry& a, const BigListEntry& b) {
    return a.Crc.view() < b.Crc.view();
  };
  std::stable_sort(entries.begin(), entries.end(), byCrc);
  const auto sameCrc = [](const BigListEntry& a, const BigListEntry& b) { return a.Crc == b.Crc; };
  entries.erase(std::unique(entries.begin(), entries.end(), sameCrc), entries.end());
  return entries;
}

std::vector<BigListEntry> importDumpDatabaseFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw FileError(file, std::filesystem::is_directory(file, ec) ? "it is a folder, not a file"
                          : std::filesystem::exists(file, ec)     ? "it is not a regular file"
                                                                  : "no such file");
  return importDumpDatabase(ReadWholeFile(file, kImportLimit));
}

}  // namespace quarvel
