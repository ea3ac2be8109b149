#include "build_fixture.h"
#include "compilation/image.h"

namespace quarvel::test {
namespace {
namespace fs = std::filesystem;
using compilation::buildCommand;

TEST_F(BuildTest, CommandRefusesAnEmulatorImageThatIsNotThere) {
  for (const fs::path& emu : {fs::path(), dir / "missing.gba", fs::path(dir)}) {
    auto req = request();
    req.emulator = emu;
    ScriptedDialogs ui;
    EXPECT_FALSE(buildCommand(s, ui, req));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"PocketNES ROM file is not valid!"});
    EXPECT_TRUE(ui.fileRequests().empty());  // before anything is asked
  }
}

TEST_F(BuildTest, CommandCancelledOrNotOverwritingChangesNothing) {
  s.writeSetting("initdirs", "buildrom", "/images/");
  const fs::path existing = file("existing.gba", "old image");
  add(file("game.nes", nesRom()), "Game");
  const Bytes settings = ReadWholeFile(home.ini());

  ScriptedDialogs ui{Answer::No};
  ui.queueFile(std::nullopt);
  ui.queueFile(existing);
  EXPECT_FALSE(buildCommand(s, ui, request()));
  EXPECT_TRUE(ui.questions().empty());
  EXPECT_FALSE(buildCommand(s, ui, request()));
  EXPECT_EQ(ui.questions(),
            std::vector<std::string>{"File already exists, do you wish to overwrite?"});

  ASSERT_EQ(ui.fileRequests().size(), 2u);
  const auto& req = ui.fileRequests()[0];
  EXPECT_EQ(req.kind, FileDialogRequest::Save);
  EXPECT_EQ(req.filter, "GBA ROMs|*.gba|All Files|*.*");
  EXPECT_EQ(req.initialDir, fs::path("/images/"));
  EXPECT_EQ(ReadWholeFile(existing), "old image");
  EXPECT_EQ(ReadWholeFile(home.ini()), settings);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.progressCalls().empty());
}

TEST_F(BuildTest, CommandOverwritesFromScratchAndRemembersTheFolder) {
  const fs::path target = file("out.gba", patternBytes(1 << 20));  // longer than the new image
  const Bytes rom = nesRom();
  add(file("game.nes", rom), "Game");

  ScriptedDialogs ui{Answer::Yes};
  ui.queueFile(target);
  const auto r = buildCommand(s, ui, request());
  ASSERT_TRUE(r && r->written);
  EXPECT_EQ(r->target, target);
  EXPECT_EQ(fileLength(target), static_cast<long long>(45088 + 48 + rom.size()));
  EXPECT_EQ(s.readSetting("initdirs", "buildrom"), dir.string() + "/");

  // The next build opens in that folder; a new name is not questioned.
  ScriptedDialogs next;
  next.queueFile(dir / "new.gba");
  ASSERT_TRUE(buildCommand(s, next, request()));
  EXPECT_EQ(next.fileRequests()[0].initialDir, fs::path(dir.string() + "/"));
  EXPECT_TRUE(next.questions().empty());
  EXPECT_EQ(ReadWholeFile(dir / "new.gba"), ReadWholeFile(target));
}

}  // namespace
}  // namespace quarvel::test
