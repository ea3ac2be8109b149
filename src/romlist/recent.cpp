/*
 * Keeps a most-recent-first list of project paths in the INI file. Nothing is cached: noting or
 * forgetting a project reads the list, edits that copy and writes it back whole. Opening an entry
 * settles a vanished file first, then unsaved changes, and only then loads the project.
 */
#include "romlist/recent.h"

#include <algorithm>

#include "core/files.h"
#include "core/ini.h"
#include "romlist/project.h"

namespace quarvel::romlist {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSection = "recent";

std::string key(int i) { return "project" + std::to_string(i + 1); }

void store(const Paths& paths, const std::vector<fs::path>& list) {
  // Every slot is written, used or not: with three projects left, project4 to project8 become
  // empty, so removed entries do not come back on the next read.
  for (int i = 0; i < kRecentProjects; ++i)
    WriteINI(paths.selvaneIni(), kSection, key(i),
             i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)].native() : "");
}

}  // namespace

std::vector<fs::path> recentProjects(const Paths& paths) {
  std::vector<fs::path> list;
  for (int i = 0; i < kRecentProjects; ++i) {
    const std::string v = ReadINI(paths.selvaneIni(), kSection, key(i));
    if (!v.empty()) list.emplace_back(v);
  }
  return list;
}

void noteRecentProject(const Paths& paths, const fs::path& project) {
  // One absolute, normalised spelling lets the erase below find an earlier entry, so "a/../b" and
  // "b" do not both appear.
  const fs::path p = fs::absolute(project).lexically_normal();
  std::vector<fs::path> list = recentProjects(paths);
  std::erase(list, p);
  list.insert(list.begin(), p);
  if (list.size() > static_cast<size_t>(kRecentProjects)) list.resize(kRecentProjects);
  store(paths, list);
}

void forgetRecentProject(const Paths& paths, const fs::path& project) {
  std::vector<fs::path> list = recentProjects(paths);
  // Compared exactly as given, so pass a path as recentProjects returned it.
  std::erase(list, project);
  store(paths, list);
}

void clearRecentProjects(const Paths& paths) { store(paths, {}); }

bool openRecentProject(Session& s, UserDialogs& ui, const fs::path& project) {
  if (FileExists(project) == 0) {
    forgetRecentProject(s.paths, project);
    ui.message("The project '" + project.string() +
               "' is no longer there; it has been taken off the list of recent projects.");
    return false;
  }
  if (!keepOrDiscardChanges(s, ui)) return false;
  return openProject(s, ui, project);
}

}  // namespace quarvel::romlist
