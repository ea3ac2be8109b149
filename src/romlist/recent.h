// File, "Recent Projects": the last projects opened or saved, newest first,
// kept in "Selvane.ini" so that every start shows them.
#pragma once

#include <filesystem>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

constexpr int kRecentProjects = 8;

std::vector<std::filesystem::path> recentProjects(const Paths& paths);
// Puts the project first; an earlier place of it goes, and the ninth falls off.
void noteRecentProject(const Paths& paths, const std::filesystem::path& project);
void forgetRecentProject(const Paths& paths, const std::filesystem::path& project);
void clearRecentProjects(const Paths& paths);

// A recent project chosen in the menu. One that has gone is taken off the list
// with a message; otherwise, after the question about unsaved changes, it is
// opened. True when the list was replaced; the caller redraws.
bool openRecentProject(Session& s, UserDialogs& ui, const std::filesystem::path& project);

}  // namespace quarvel::romlist
