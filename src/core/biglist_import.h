// Making the ROM database from a dump database in XML: MAME's hash files
// (<hashfile><hash crc32=... name=...>) and Logiqx dat files
// (<datafile><game name=...><rom crc=...>), so BigList.txt can be rebuilt from
// a maintained source instead of being edited by hand.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/biglist.h"

namespace quarvel {

// The source is not XML, or is XML of neither known form; what() says which.
class DumpDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A GoodNES-style name cut at its first " (" or " [": the title and the codes
// that follow it (both trimmed; codes empty when the name has neither).
struct GoodNameParts {
  std::string name;
  std::string codes;
};
GoodNameParts splitGoodName(std::string_view fullName);
// The text without the XML white space (blanks, tabs, line ends) around it.
std::string_view trimXmlSpace(std::string_view s);

// The records of an XML dump database, sorted by CRC text, one per CRC (the
// first record of a repeated CRC wins). Texts are Windows-1252. Throws
// DumpDatabaseError.
std::vector<BigListEntry> importDumpDatabase(std::string_view xml);

// The same for a file; a missing or unreadable file throws FileError.
std::vector<BigListEntry> importDumpDatabaseFile(const std::filesystem::path& file);

// The XML is read by a module (libquarvel-datfile.so), which brings pugixml.
inline constexpr const char* kDatFileModuleName = "libquarvel-datfile.so";
inline constexpr const char* kDatFileModuleEntry = "quarvel_import_dump_database";
// The module's entry: the records of `xml` in *entries, or false with what is
// wrong in *problem.
using DatFileModuleEntry = bool (*)(std::string_view xml, std::vector<BigListEntry>* entries,
                                    std::string* problem);

}  // namespace quarvel
