// Archives written by the tests themselves with libarchive: zip and 7z files
// holding the members a test names.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"

namespace quarvel::test {

struct Member {
  std::string name;  // may hold "/" for a member in a folder
  Bytes data;
};

enum class ArchiveFormat { Zip, SevenZip };

// Writes the members in the given order; a passphrase encrypts a zip's members.
void writeArchive(const std::filesystem::path& p, ArchiveFormat format,
                  const std::vector<Member>& members, const std::string& passphrase = {});

}  // namespace quarvel::test
