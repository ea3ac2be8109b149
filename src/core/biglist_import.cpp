/*
 * Imports dump databases by handing the XML to a module that fills the record list, and cuts full
 * names into title and codes. The file import checks the path first, then passes the whole text
 * on. A refusal by the module becomes a DumpDatabaseError.
 */
#include "core/biglist_import.h"

#include "core/files.h"
#include "core/program_module.h"

namespace quarvel {

std::string_view trimXmlSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\r\n";
  const auto first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

GoodNameParts splitGoodName(std::string_view fullName) {
  const size_t paren = fullName.find(" (");
  const size_t bracket = fullName.find(" [");
  // npos is the largest size_t, so min picks whichever mark exists: "Game (U) [!]" is cut at 4,
  // giving "Game" and "(U) [!]".
  const size_t cut = std::min(paren, bracket);
  if (cut == std::string_view::npos) return {std::string(trimXmlSpace(fullName)), {}};
  return {std::string(trimXmlSpace(fullName.substr(0, cut))),
          std::string(trimXmlSpace(fullName.substr(cut + 1)))};
}

std::vector<BigListEntry> importDumpDatabase(std::string_view xml) {
  // Static, so the entry is looked up at the first import and reused afterwards.
  static const auto read = reinterpret_cast<DatFileModuleEntry>(
      programModuleEntry("the XML reader", kDatFileModuleName, kDatFileModuleEntry));
  std::vector<BigListEntry> entries;
  std::string problem;
  if (!read(xml, &entries, &problem)) throw DumpDatabaseError(problem);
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
