/*
 * Formats the result of a finished build as one line of text, with a shared helper choosing
 * singular or plural nouns for the counts.
 */
#include "compilation/summary_line.h"

namespace quarvel::compilation {
namespace {

std::string count(size_t n, const char* one, const char* many) {
  // Zero takes the plural, as in "0 entries".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string builtLine(const BuildResult& r) {
  std::string line =
      "Built " + r.target.filename().string() + ": " + count(r.entries.size(), "entry", "entries");
  const std::string release = r.check.reader.releaseName();
  if (r.check.allListed()) return line + ", all listed by " + release;
  return line + "; " + release + " lists " + std::to_string(r.check.listedCount()) + ": " +
         r.check.summary();
}

std::string pogoBuiltLine(const PogoResult& r, bool stopped) {
  std::string line =
      "Wrote " + count(r.written.size(), "ROM file", "ROM files") + " to " + r.folder.string();
  if (!r.leftOut.empty()) line += "; " + count(r.leftOut.size(), "ROM", "ROMs") + " left out";
  // The caller has to pass this in, because a cancelled build leaves no mark of it in PogoResult.
  if (stopped) line += "; cancelled";
  return line;
}

}  // namespace quarvel::compilation
