// quarvel-cli pogo: the PogoNES tools for scripts. "pogo build" writes the ROM
// list as one patched file per title, "pogo separate" copies ROM files by size,
// "pogo ext" recases the last three characters of file names.
#include <iostream>

#include "cli_context.h"
#include "compilation/launch.h"
#include "compilation/pogones.h"
#include "core/files.h"
#include "pogotools/ext_renamer.h"
#include "pogotools/file_list.h"
#include "pogotools/separator.h"
#include "romlist/intake.h"
#include "romlist/project.h"
#include "spawn_starter.h"

namespace quarvel::cli {
namespace fs = std::filesystem;

namespace {

// The CLI's dialogs, with the replacement for invalid name characters given on
// the command line instead of asked for.
class PogoDialogs : public UserDialogs {
 public:
  // The inner dialogs are held by reference and must outlive this object; the answer is its own
  // copy.
  PogoDialogs(CliDialogs& inner, std::optional<std::string> answer)
      : inner_(inner), answer_(std::move(answer)) {}
  void message(const std::string& text) override { inner_.message(text); }
  bool ask(const std::string& text) override { return inner_.ask(text); }
  std::optional<std::string> input(const std::string& title, const std::string& prompt,
                                   const std::string& initial) override {
    // A given answer is returned for any text question, whatever its title or prompt, so the build
    // never stops to ask. Without one the question goes on to the inner dialogs.
    if (answer_) return answer_;
    return inner_.input(title, prompt, initial);
  }
  std::optional<fs::path> chooseFile(const FileDialogRequest& r) override {
    return inner_.chooseFile(r);
  }
  void progress(int done, int total, const std::string& what) override {
    inner_.progress(done, total, what);
  }

 private:
  CliDialogs& inner_;
  std::optional<std::string> answer_;
};

// Returns the directory as an absolute path, or throws with the caller's wording for it. The
// error_code form makes a path that cannot be examined count as "not a directory" instead of
// raising a filesystem exception.
fs::path existingDirectory(const std::string& dir, const char* what) {
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec))
    throw Failure(std::string(what) + " " + dir + " is not a directory");
  return fs::absolute(dir);
}

struct BuildArgs {
  std::string dir;
  std::string project;
  std::string replaceChar;
  bool launch = false;
  std::vector<std::string> files;
};

void runBuild(Context& ctx, const BuildArgs& a) {
  // Checked before the session and the project are loaded, so a wrong folder ends the command
  // early.
  const fs::path folder = existingDirectory(a.dir, "the folder");
  Session& s = ctx.load();
  if (!a.project.empty()) {
    const romlist::ProjectLoad load = romlist::LoadProject(s, a.project);
    if (!load.message.empty()) ctx.dialogs.message(load.message);
    if (load.damaged || load.recordsLeftOut > 0)
      throw Failure("the project " + a.project + " was not read whole; nothing was written");
  }
  // The files join the list after the project's entries. The batch is finished before its refusals
  // are counted, and that count is kept for the summary at the end.
  romlist::AddBatch batch(s, ctx.dialogs);
  addFiles(batch, a.files);
  batch.finish();
  const int refused = batch.refused();

  // An empty --replace-char counts as not given, which leaves the question to the CLI's own
  // dialogs.
  PogoDialogs ui(ctx.dialogs,
                 a.replaceChar.empty() ? std::nullopt : std::optional<std::string>(a.replaceChar));
  const compilation::PogoResult r = compilation::buildPogoDirectory(s, ui, folder);
  // Listed before the error is looked at, so a script still learns which files were written when
  // the build stops partway.
  for (const auto& w : r.written) std::cout << lineField(w.file.native()) << '\n';
  std::cout.flush();
  if (!r.error.empty()) throw Failure("the PogoNES build stopped");
  SpawnStarter starter;
  // Reached only when the build reported no error, but ahead of the check for omissions: titles
  // left out or files refused do not hold back the launch.
  if (a.launch) {
    s.programStarter = &starter;
    compilation::afterBuildLaunch(s, compilation::folderTarget(folder));
  }
  std::string summary = "wrote " + std::to_string(r.written.size()) +
                        (r.written.size() == 1 ? " file" : " files") + " into " + folder.native();
  // Success means that nothing at all was omitted. Any title left out, file refused or code not
  // applied sends the same summary out as a Failure instead.
  if (r.leftOut.empty() && refused == 0 && r.codesLeftOut == 0) {
    std::cerr << summary << '\n';
    return;
  }
  // The count of titles left out is given even when it is 0, the other two only when they are not.
  // Three files written and one refused gives "wrote 3 files into /out; 0 left out, 1 not added".
  summary += "; " + std::to_string(r.leftOut.size()) + " left out";
  if (refused) summary += ", " + std::to_string(refused) + " not added";
  if (r.codesLeftOut)
    summary += ", " + std::to_string(r.codesLeftOut) +
               (r.codesLeftOut == 1 ? " code not applied" : " codes not applied");
  throw Failure(summary);
}

struct SeparateArgs {
  std::string source, under, over;
  // Counts the bytes of the whole file. The 196624 named in the help text is 16 more than 192 *
  // 1024 = 196608.
  long long limit = pogotools::kSeparatorLimit;
};

void runSeparate(Context& ctx, const SeparateArgs& a) {
  pogotools::SeparateRequest r;
  r.source = existingDirectory(a.source, "the source");
  r.files = pogotools::listFiles(r.source, "*.nes");
  // Unlike the source, the two destinations are not required to exist here; they are only made
  // absolute.
  r.under = fs::absolute(a.under);
  r.over = fs::absolute(a.over);
  r.limit = a.limit;
  const pogotools::SeparateResult out = pogotools::separateRoms(ctx.dialogs, r);
  // Each row starts with its destination and a tab, so one output stream carries both lists. They
  // are printed before the error test, which keeps the copies already made visible when the
  // copying stops.
  for (const auto& p : out.under) std::cout << "under\t" << lineField(p.native()) << '\n';
  for (const auto& p : out.over) std::cout << "over\t" << lineField(p.native()) << '\n';
  std::cout.flush();
  if (!out.error.empty()) throw Failure("the copy stopped");
  std::cerr << "copied " << out.under.size() << " under and " << out.over.size() << " over "
            << a.limit << " bytes\n";
}

struct ExtArgs {
  std::string dir;
  bool upper = false, lower = false;
  std::string filter = "*.nes";
};

void runExt(Context& ctx, const ExtArgs& a) {
  const fs::path dir = existingDirectory(a.dir, "the directory");
  const auto files = pogotools::listFiles(dir, a.filter);
  // Only the upper flag is passed on: false means lower case. The callback has already made sure
  // that one of the two was chosen.
  const auto out = pogotools::renameExtensions(ctx.dialogs, dir, files, a.upper);
  for (const auto& [from, to] : out.renamed)
    std::cout << lineField(from) << '\t' << lineField(to) << '\n';
  std::cout.flush();
  // Collisions and other failures are added up, so two of the first and one of the second report 3
  // files. The renames that did succeed have been printed by then and stay in place.
  if (!out.collisions.empty() || !out.failures.empty())
    throw Failure(std::to_string(out.collisions.size() + out.failures.size()) +
                  " of the files were not renamed");
}

}  // namespace

void registerPogoCommands(CLI::App& app, Context& ctx) {
  auto* pogo = app.add_subcommand("pogo",
                                  "PogoNES tools: directory build, ROM separator, "
                                  "extension renamer");
  pogo->require_subcommand(1);

  // Each subcommand has its own argument object, shared with its callback because parsing happens
  // after this function returns. The context is captured by reference and has to live until then.
  auto b = std::make_shared<BuildArgs>();
  auto* build = pogo->add_subcommand(
      "build",
      "Write every ROM of a project and of the given files, codes patched in, as "
      "\"<title>.nes\" into a folder");
  build->add_option("-d,--dir", b->dir, "The folder to write into (must exist)")->required();
  build->add_option("--project", b->project, "Start from the ROM list of this project (.qvr)");
  build->add_option("--replace-char", b->replaceChar,
                    "Character for the \\/:*?\"<>| of titles (default: ask, or \"_\")");
  build->add_flag("--launch", b->launch,
                  "Then start the emulator and flashing program as the options cEmu and "
                  "cFlash say (\"$d\" and \"$f\" both stand for the folder)");
  build->add_option("files", b->files, "ROM files and archives to add after the project's");
  addSessionFlags(build, ctx);
  build->callback([&ctx, b] { runBuild(ctx, *b); });

  auto sp = std::make_shared<SeparateArgs>();
  auto* sep = pogo->add_subcommand(
      "separate", "Copy the .nes files of SRC into UNDER (196624 bytes or less) or OVER");
  sep->add_option("source", sp->source, "The directory holding the .nes files")->required();
  sep->add_option("-u,--under", sp->under, "Destination for ROMs up to 192 KB")->required();
  sep->add_option("-o,--over", sp->over, "Destination for larger ROMs")->required();
  // Zero is allowed, negative limits are rejected while parsing.
  sep->add_option("--limit", sp->limit, "Largest file length in bytes that goes to UNDER")
      ->check(CLI::NonNegativeNumber);
  sep->callback([&ctx, sp] { runSeparate(ctx, *sp); });

  auto e = std::make_shared<ExtArgs>();
  auto* ext = pogo->add_subcommand(
      "ext", "Put the last three characters of every matching file name in upper or lower case");
  ext->add_option("dir", e->dir, "The directory")->required();
  auto* up = ext->add_flag("--upper", e->upper, "Upper case (.NES)");
  auto* low = ext->add_flag("--lower", e->lower, "Lower case (.nes)");
  // This rules out giving both flags but not leaving both out; the callback below catches that
  // case.
  up->excludes(low);
  ext->add_option("--filter", e->filter, "Pattern of the files, \";\" between several")
      ->capture_default_str();
  ext->callback([&ctx, e] {
    if (!e->upper && !e->lower) throw Failure("say --upper or --lower", 2);
    runExt(ctx, *e);
  });
}

}  // namespace quarvel::cli
