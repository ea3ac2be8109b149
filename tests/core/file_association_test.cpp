/*
 * Associating an extension writes a MIME package, an optional icon and a desktop entry below a
 * data folder, then calls desktop tools through a runner; removing takes the files away and edits
 * mimeapps.list. describeAssociation derives the names and paths both directions are checked
 * against. The Associate fixture supplies a temporary home and a recording runner, so the tests
 * can compare the exact tool calls and simulate absent or failing tools. A result's ok tells
 * whether the files could be handled, while problems also carries tool failures, and
 * associationReport turns both into the user's message.
 */
#include "core/file_association.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "core/files.h"
#include "support/fixtures.h"
#include "support/recording_runner.h"

namespace quarvel {
namespace {
namespace fs = std::filesystem;
using Call = test::RecordingRunner::Call;

TEST(FileAssociation, TheExtensionWithOrWithoutItsDotNamesTheSameFiles) {
  for (const char* ext : {".QVR", "QVR", ".qvr", "qVr"}) {
    const Association a = describeAssociation(ext, "/d");
    EXPECT_EQ(a.base, "qvr") << ext;
    EXPECT_EQ(a.typeName, "QVR File");
    EXPECT_EQ(a.mimeType, "application/x-quarvel-qvr");
    EXPECT_EQ(a.desktopId, "quarvel-qvr.desktop");
    EXPECT_EQ(a.mimePackage, fs::path("/d/mime/packages/quarvel-qvr.xml"));
    EXPECT_EQ(a.desktopEntry, fs::path("/d/applications/quarvel-qvr.desktop"));
    EXPECT_EQ(a.icon, fs::path("/d/icons/hicolor/scalable/apps/quarvel.svg"));
  }
  // One leading dot is accepted but two are not, and blanks, slashes, quotes and angle brackets
  // are refused, since the extension becomes part of file names and of XML text.
  for (const char* bad : {"", ".", "q v", ".a/b", "..qvr", "q\"r", "<x>"})
    EXPECT_THROW(describeAssociation(bad, "/d"), std::invalid_argument) << bad;
}

// Quoted only when needed: xdg-open without a desktop environment takes the quotes for
// part of the program's name.
TEST(FileAssociation, ExecArgumentsAreQuotedAndEscapedOnlyWhenTheyMustBe) {
  // Two layers of escaping apply inside the quotes: the Exec rules put a backslash before a quote,
  // dollar, backtick or backslash, and the desktop file's string rules double each backslash. So $
  // becomes \\$ and a single backslash becomes four. Raw strings show the result as it stands in
  // the file. Valid UTF-8 beyond ASCII needs no quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/quarvel", "/usr/bin/quarvel"},
      {"/opt/quarvel-1.2/bin/quarvel_cli+x", "/opt/quarvel-1.2/bin/quarvel_cli+x"},
      {"/home/me/~q", R"("/home/me/~q")"},
      {"/a(b)/q", R"("/a(b)/q")"},
      {"/home/me/My Games/quarvel", R"("/home/me/My Games/quarvel")"},
      {"/a \"b\"/q", R"("/a \\"b\\"/q")"},
      {"/cost$5/`q`", R"("/cost\\$5/\\`q\\`")"},
      {"/back\\slash", R"("/back\\\\slash")"},
      {"/caf\xC3\xA9/q", "/caf\xC3\xA9/q"}};
  for (const auto& [path, arg] : cases) EXPECT_EQ(execArgument(path), arg) << path;
  // Quoting cannot rescue these: control characters, bytes that are not valid UTF-8 (a lone E9, a
  // C3 without its second byte) and a percent sign, which starts a field code in Exec.
  for (const char* bad :
       {"/line\nbreak", "/tab\there", "/latin1-\xE9", "/cut-\xC3", "/100%/q", "/100% sure/q"})
    EXPECT_THROW(execArgument(bad), std::invalid_argument) << bad;
  try {
    execArgument("/100%/q");
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("/100%/q holds \"%\""), std::string::npos) << e.what();
  }
}

class Associate : public ::testing::Test {
 protected:
  fs::path data() const { return home.dataHome(); }
  // The blank in the folder name forces quotes around the path in Exec, while TryExec takes the
  // same path bare.
  fs::path program() const { return home.root() / "My Programs" / "quarvel"; }
  test::TempHome home;
  test::RecordingRunner runner;
};

TEST_F(Associate, WritesTheTypeTheIconAndTheEntryThenAsksTheDesktopTools) {
  const AssociationResult r = AssociateExtension(".QVR", program(), true, data(), runner);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.problems.empty());
  const Association a = describeAssociation("qvr", data());
  // The order counts: the entry is listed last, after the package and the icon.
  EXPECT_EQ(r.files, (std::vector<fs::path>{a.mimePackage, a.icon, a.desktopEntry}));
  EXPECT_EQ(ReadWholeFile(a.mimePackage),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-quarvel-qvr\">\n"
            "    <comment>QVR File</comment>\n"
            "    <icon name=\"quarvel\"/>\n"
            "    <glob pattern=\"*.qvr\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_EQ(
      ReadWholeFile(a.desktopEntry),
      "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Quarvel\n"
      "Comment=Open QVR File projects\n"
      "Exec=\"" +
          program().string() +
          "\" %f\n"
          "TryExec=" +
          program().string() +
          "\n"
          "MimeType=application/x-quarvel-qvr;\nIcon=quarvel\nNoDisplay=true\nTerminal=false\n");
  EXPECT_EQ(ReadWholeFile(a.icon), iconText());
  EXPECT_NE(iconText().find("<svg"), std::string::npos);
  // Both databases are refreshed before xdg-mime is asked to make the entry the default, and each
  // update gets the folder above or holding the new file, not the file itself.
  EXPECT_EQ(runner.calls,
            (std::vector<Call>{
                {"update-mime-database", {(data() / "mime").string()}},
                {"update-desktop-database", {(data() / "applications").string()}},
                {"xdg-mime", {"default", "quarvel-qvr.desktop", "application/x-quarvel-qvr"}}}));
  EXPECT_EQ(associationReport(r, kAssociationsSet), "File associations set.");
}

TEST_F(Associate, WithoutTheIconNeitherFileNamesOne) {
  const AssociationResult r = AssociateExtension("QVR", program(), false, data(), runner);
  ASSERT_TRUE(r.ok);
  const Association a = describeAssociation("qvr", data());
  EXPECT_EQ(ReadWholeFile(a.mimePackage).find("icon"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(a.desktopEntry).find("Icon="), std::string::npos);
  EXPECT_FALSE(fs::exists(a.icon));
}

TEST_F(Associate, MissingOrFailingToolsAreReportedAndTheFilesStay) {
  // Naming one tool as installed makes the other two count as not found, so a single run covers
  // both a tool that exits with 2 and tools that are absent. Neither turns ok to false, because
  // the three files were written.
  runner.installed = {"update-mime-database"};
  runner.status["update-mime-database"] = 2;
  const AssociationResult r = AssociateExtension(".QVR", program(), true, data(), runner);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.files.size(), 3u);
  for (const auto& f : r.files) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(associationReport(r, kAssociationsSet),
            "File associations set.\n"
            "update-mime-database failed (exit status 2), so the desktop does not know the .qvr "
            "file type yet.\n"
            "update-desktop-database was not found, so the desktop finds the program for .qvr "
            "files only when it next looks.\n"
            "xdg-mime was not found, so Quarvel was not made the default program for .qvr files.");
}

TEST_F(Associate, AFileThatCannotBeWrittenStopsTheWork) {
  // The data folder's name is taken by a file, so nothing can go below it.
  test::writeFile(data(), "not a folder");
  const AssociationResult r = AssociateExtension(".QVR", program(), true, data(), runner);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.files.empty());
  // No tool may run after a failed write, or the desktop would be told about a type whose files do
  // not exist.
  EXPECT_TRUE(runner.calls.empty());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(associationReport(r, kAssociationsSet)
                .rfind("The file associations could not be changed:\n", 0),
            0u);
}

// The path is checked before anything is created: not even the data folder may appear, so a
// refusal leaves no half-made association behind.
TEST_F(Associate, AProgramPathADesktopEntryCannotHoldWritesNothing) {
  const AssociationResult r =
      AssociateExtension(".QVR", home.root() / "line\nbreak" / "quarvel", true, data(), runner);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(fs::exists(data()));
}

TEST_F(Associate, AProgramPathWithAPercentSignIsRefusedByName) {
  const fs::path odd = home.root() / "100%" / "quarvel";
  const AssociationResult r = AssociateExtension(".QVR", odd, true, data(), runner);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.problems.size(), 1u);
  // The message must name the full path and the character, so the user can tell which folder to
  // rename.
  EXPECT_NE(r.problems[0].find(odd.string() + " holds \"%\""), std::string::npos) << r.problems[0];
  EXPECT_FALSE(fs::exists(data()));
}

TEST_F(Associate, RemovingTakesTheFilesAndTheDefaultChoiceAwayAndUpdatesTheCaches) {
  ASSERT_TRUE(AssociateExtension(".QVR", program(), true, data(), runner).ok);
  // Forget the three calls made while associating, so the count further down covers the removal
  // alone.
  runner.calls.clear();
  // As "xdg-mime default" and a desktop's own settings leave it.
  const fs::path list = home.root() / "config" / "mimeapps.list";
  // This id stands in three sections, each with its own outcome. The default line goes entirely
  // because the id is its whole value, the added line keeps other.desktop, and the line under
  // Removed Associations stays, as it records a choice against the program. The text/plain line
  // must survive untouched.
  test::writeFile(list,
                  "[Default Applications]\n"
                  "text/plain=editor.desktop\n"
                  "application/x-quarvel-qvr=quarvel-qvr.desktop\n"
                  "\n"
                  "[Added Associations]\n"
                  "application/x-quarvel-qvr=other.desktop;quarvel-qvr.desktop;\n"
                  "[Removed Associations]\n"
                  "application/x-quarvel-qvr=quarvel-qvr.desktop;\n");
  const AssociationResult r = RemoveAssociation(".QVR", data(), home.root() / "config", runner);
  ASSERT_TRUE(r.ok) << associationReport(r, kAssociationsRemoved);
  // Three deleted files come first and the edited list fourth, which is why the loop below stops
  // at 3: the list itself must still exist.
  ASSERT_EQ(r.files.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(r.files[i])) << r.files[i];
  EXPECT_EQ(r.files[3], list);
  EXPECT_EQ(ReadWholeFile(list),
            "[Default Applications]\n"
            "text/plain=editor.desktop\n"
            "\n"
            "[Added Associations]\n"
            "application/x-quarvel-qvr=other.desktop;\n"
            "[Removed Associations]\n"
            "application/x-quarvel-qvr=quarvel-qvr.desktop;\n");
  EXPECT_EQ(runner.calls.size(), 2u);
  // Nothing left to remove is no failure, and the list is not written again.
  const AssociationResult again = RemoveAssociation(".QVR", data(), home.root() / "config", runner);
  EXPECT_TRUE(again.ok);
  // An empty files list is the evidence that mimeapps.list was left alone the second time,
  // although it still names the id under Removed Associations.
  EXPECT_TRUE(again.files.empty());
}

TEST(FileAssociation, ToolsAreFoundOnlyAsExecutableFilesOfThePath) {
  test::TempHome home;
  const fs::path a = home.root() / "a", b = home.root() / "b";
  test::writeFile(a / "tool", "#!/bin/sh\n");  // not executable
  test::writeFile(b / "tool", "#!/bin/sh\n");
  fs::permissions(b / "tool", fs::perms::owner_all);
  fs::create_directories(a / "dir" / "x");
  // The path becomes ":a::b" with full folder names. Its empty parts must be passed over, and the
  // search must go on past the tool in a, which lacks the execute permission, to the one in b.
  const std::string path = ":" + a.string() + "::" + b.string();
  EXPECT_EQ(findOnPath("tool", path), b / "tool");
  // A folder usually carries execute permission too, so testing the permission alone would wrongly
  // accept it.
  EXPECT_EQ(findOnPath("dir", a.string()), fs::path());
  EXPECT_EQ(findOnPath("missing", path), fs::path());
  // The file root/b/tool exists and is executable, yet a name with a slash is not looked up.
  EXPECT_EQ(findOnPath("b/tool", home.root().string()), fs::path());
}

TEST(FileAssociation, DataHomeIsAnAbsoluteXdgDataHomeElseUnderHome) {
  test::TempHome home;
  EXPECT_EQ(desktopDataHome(), home.dataHome());
  // Copied into a string because setenv may invalidate the pointer getenv returned. The variable
  // belongs to the whole process, so it is put back at the end for the tests that follow.
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("XDG_DATA_HOME", "relative/share", 1);
  // A relative XDG_DATA_HOME is ignored as if it were unset, giving the same folder as the check
  // after unsetenv.
  EXPECT_EQ(desktopDataHome(), fs::path("/home/someone/.local/share"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(desktopDataHome(), fs::path("/home/someone/.local/share"));
  ::setenv("HOME", savedHome.c_str(), 1);
}

// The icon the association writes is the one installed with the program, so a
// project file shows the same picture as the program's menu entry.
TEST(FileAssociation, IconIsTheInstalledOne) {
  const fs::path dist = fs::path(QUARVEL_SOURCE_DIR) / "dist";
  EXPECT_EQ(ReadWholeFile(dist / "quarvel.svg"), iconText());
  const std::string entry = ReadWholeFile(dist / "org.quarvel.Quarvel.desktop");
  // The newlines on both sides make the search match a complete line, so a longer icon name or a
  // key merely ending in Icon would not pass.
  EXPECT_NE(entry.find("\nIcon=" + kIconName + "\n"), std::string::npos);
  EXPECT_NE(entry.find("\nMimeType=application/x-quarvel-qvr;\n"), std::string::npos);
  // The installed type is the very one the association writes.
  EXPECT_EQ(ReadWholeFile(dist / "quarvel.xml"),
            mimePackageText(describeAssociation(".QVR", "/data"), true));
}

}  // namespace
}  // namespace quarvel
