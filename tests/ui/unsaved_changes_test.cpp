// The main window does not let a changed ROM list go without asking.
#include <QAction>
#include <QPushButton>

#include "core/files.h"
#include "romlist/project.h"
#include "ui/window_fixture.h"

namespace quarvel::test {
namespace {

// Checks that a changed project is neither closed nor replaced before the user is asked. The
// fixture saves two ROMs to a project file, loads that file into a fresh window through the
// command line, then alters one title in memory only, so file and list differ. Each test queues a
// scripted answer before triggering an action, then compares the questions asked, the window, the
// list or the file with what that answer allows.
class UnsavedChanges : public WindowTest {
 protected:
  // A window showing a project of two ROMs, then one title changed.
  std::filesystem::path startWithChangedProject() {
    const auto project = home.root() / "mine.qvr";
    {
      Session other(home.paths());
      fill2(other.roms);
      romlist::SaveProject(other, project);
    }
    startQuietly({}, project.string());
    // Set straight in the session's buffer with no call to the window, so the question has to come
    // from the data itself.
    session->roms[0].Title = "Changed";
    return project;
  }
  static void fill2(RomBuffer& roms) {
    for (int i = 0; i < 2; ++i) {
      roms[i].FileDir = "/roms";
      roms[i].FileName = "g" + std::to_string(i) + ".nes";
      roms[i].Title = "Game " + std::to_string(i);
    }
  }
};

TEST_F(UnsavedChanges, EveryWayOutAsksAndCancelStays) {
  for (const char* how : {"Command16", "m_exit", "close"}) {
    for (const Answer answer : {Answer::Cancel, Answer::No, Answer::Yes}) {
      SCOPED_TRACE(std::string(how) + " " + std::to_string(int(answer)));
      // Rebuilt for all nine pairs, because a Yes overwrites the file and a No closes the window.
      const auto project = startWithChangedProject();
      // Still holds "Game 0", since "Changed" exists only in memory.
      const Bytes before = ReadWholeFile(project);
      dialogs.clear();
      dialogs.queueAnswer(answer);
      if (std::string(how) == "Command16")
        get<QPushButton>(how)->click();
      else if (std::string(how) == "m_exit")
        get<QAction>(how)->trigger();
      else
        window->close();
      EXPECT_EQ(dialogs.questions(), std::vector<std::string>{"Save changes to mine.qvr?"});
      EXPECT_EQ(window->isVisible(), answer == Answer::Cancel);
      if (answer == Answer::Yes)
        EXPECT_EQ(ReadWholeFile(project), romlist::serializeProject(session->roms));
      else
        EXPECT_EQ(ReadWholeFile(project), before);
    }
  }
}

TEST_F(UnsavedChanges, OpeningOrStartingAProjectAsksFirst) {
  for (const char* how : {"m_load", "m_new"}) {
    SCOPED_TRACE(how);
    startWithChangedProject();
    dialogs.clear();
    const size_t dialogsBefore = dialogs.fileRequests().size();
    dialogs.queueAnswer(Answer::Cancel);
    get<QAction>(how)->trigger();
    EXPECT_EQ(dialogs.questions(), std::vector<std::string>{"Save changes to mine.qvr?"});
    EXPECT_EQ(dialogs.fileRequests().size(), dialogsBefore);  // cancelled before any dialog
    EXPECT_EQ(session->roms.count(), 2);
    EXPECT_EQ(session->roms[0].Title.trimmed(), "Changed");

    // Cancel kept the edit, so the same action has to ask again and uses up this second answer.
    dialogs.queueAnswer(Answer::No);
    get<QAction>(how)->trigger();
    if (std::string(how) == "m_new") {
      EXPECT_EQ(session->roms.count(), 0);
      EXPECT_TRUE(listRows().empty());
      // The new list is clean: closing asks nothing.
      dialogs.clear();
      window->close();
      EXPECT_TRUE(dialogs.questions().empty());
      EXPECT_FALSE(window->isVisible());
    } else {
      EXPECT_EQ(dialogs.fileRequests().size(), dialogsBefore + 1);  // on to the open dialog
    }
  }
}

}  // namespace
}  // namespace quarvel::test
