// The files of one directory that match a pattern, as the PogoNES tools list
// them: case-insensitive patterns ("*.nes" finds GAME.NES too), several
// separated by ";", plain files only, hidden ones left out, sorted by name
// without regard to case.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::pogotools {

// True when `name` matches one of the ";"-separated wildcard patterns ("*", "?").
bool matchesPattern(std::string_view name, std::string_view patterns);

// File names (not paths) of `dir` matching `patterns`; empty for a missing directory.
std::vector<std::string> listFiles(const std::filesystem::path& dir, std::string_view patterns);

}  // namespace quarvel::pogotools
