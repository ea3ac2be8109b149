/*
 * Checks the list of recently used projects, first through the list functions themselves and then
 * through the commands that save and open projects. In the second test one session runs from start
 * to end, so each step builds on the list the earlier steps left. Scripted dialogs supply the file
 * choices and answers and record what was asked or shown, which lets the test prove that a
 * question was not put.
 */
#include "romlist/recent.h"

#include <gtest/gtest.h>

#include "core/files.h"
#include "romlist/project.h"
#include "support/fixtures.h"
#include "support/scripted_dialogs.h"

namespace quarvel::romlist {
namespace {
namespace fs = std::filesystem;
using test::Answer;
using test::ScriptedDialogs;

TEST(RecentProjects, KeepTheLastEightNewestFirstInSelvaneIni) {
  test::TempHome home;
  const Paths paths = home.paths();
  EXPECT_TRUE(recentProjects(paths).empty());
  for (int i = 1; i <= 10; ++i) noteRecentProject(paths, "/p/" + std::to_string(i) + ".qvr");
  noteRecentProject(paths, "/p/5.qvr");  // again: to the front, not twice
  // Ten notes leave 10 down to 3, since 2 and 1 drop off the end. Noting 5 again lifts it from
  // sixth place to the front, so no other entry is lost.
  const std::vector<fs::path> expected = {"/p/5.qvr", "/p/10.qvr", "/p/9.qvr", "/p/8.qvr",
                                          "/p/7.qvr", "/p/6.qvr",  "/p/4.qvr", "/p/3.qvr"};
  EXPECT_EQ(recentProjects(paths), expected);
  EXPECT_EQ(ReadINI(paths.selvaneIni(), "recent", "project1"), "/p/5.qvr");
  forgetRecentProject(paths, "/p/10.qvr");
  EXPECT_EQ(recentProjects(paths).size(), 7u);
  EXPECT_EQ(recentProjects(paths)[1], "/p/9.qvr");
  clearRecentProjects(paths);
  EXPECT_TRUE(recentProjects(paths).empty());
}

TEST(RecentProjects, OpenedAndSavedProjectsJoinAndAGoneOneIsTakenOff) {
  test::TempHome home;
  Session s = home.session();
  s.roms[0].FileDir = "/roms";
  s.roms[0].FileName = "a.nes";
  const fs::path saved = home.root() / "saved.qvr";
  ScriptedDialogs save;
  save.queueFile(saved);
  ASSERT_TRUE(saveProjectCommand(s, save));
  EXPECT_EQ(recentProjects(s.paths), std::vector<fs::path>{saved});

  const fs::path other = home.root() / "other.qvr";
  SaveProject(s, other);  // written by the program, not by the user: not listed
  ScriptedDialogs quiet;
  ASSERT_TRUE(openRecentProject(s, quiet, saved));
  EXPECT_TRUE(quiet.questions().empty());  // nothing changed since saved

  ASSERT_TRUE(openProject(s, quiet, other));
  EXPECT_EQ(recentProjects(s.paths), (std::vector<fs::path>{other, saved}));

  fs::remove(saved);
  // This unsaved change gives an open a reason to ask, and the last check shows that the failed
  // open left it alone.
  s.roms[0].Title = "changed";
  ScriptedDialogs gone{Answer::Yes};
  EXPECT_FALSE(openRecentProject(s, gone, saved));
  EXPECT_TRUE(gone.questions().empty());  // nothing to open: no question either
  ASSERT_EQ(gone.messages().size(), 1u);
  EXPECT_NE(gone.messages()[0].find("is no longer there"), std::string::npos);
  EXPECT_EQ(recentProjects(s.paths), std::vector<fs::path>{other});
  EXPECT_EQ(s.roms[0].Title.trimmed(), "changed");
}

}  // namespace
}  // namespace quarvel::romlist
