#include "program/startup.h"

#include <stdexcept>
#include <utility>

#include "codes/hack_games.h"
#include "core/files.h"

namespace quarvel {
namespace {

const char* const kLeftAsItIs = "It is left as it is; the program goes on without it.";

// Largest buffer the settings may ask for; a typing slip should not ask for gigabytes.
constexpr long long kMaxBuffSize = 100000;

int positiveSetting(const Session& s, const char* key, int fallback, long long max) {
  const std::string v = s.readSetting("options", asciiLower(key));
  if (v.empty()) return fallback;
  long long n = 0;
  if (!parseInt(v, n) || n < 1 || n > max)
    throw std::invalid_argument(std::string(key) + " is not a positive number: " + v);
  return static_cast<int>(n);
}

template <typename F>
void step(UserDialogs& ui, F&& f) {
  try {
    f();
  } catch (const FileTooLarge& e) {
    ui.message(std::string(e.what()) + ". " + kLeftAsItIs);
  } catch (...) {
    ui.message(kRecoveryMessage);
  }
}

}  // namespace

std::vector<std::string> oversizedFileMessages(const Session& s) {
  std::vector<std::string> out;
  for (const auto& [file, limit] : {std::pair{s.paths.quarvelIni(), kSettingsLimit},
                                    std::pair{s.paths.selvaneIni(), kSettingsLimit},
                                    std::pair{s.paths.crcCache(), kCrcCacheLimit}})
    if (auto problem = tooLargeProblem(file, limit)) out.push_back(*problem + ". " + kLeftAsItIs);
  return out;
}

void readBufferSize(Session& s) {
  s.roms = RomBuffer(kDefaultBuffSize);  // also when the setting cannot be read
  const int size = positiveSetting(s, "BuffSize", kDefaultBuffSize, kMaxBuffSize);
  if (size != kDefaultBuffSize) s.roms = RomBuffer(size);
}

void readBankSize(Session& s) {
  s.BankSize = kDefaultBankSize;
  s.BankSize = positiveSetting(s, "BankSize", kDefaultBankSize, 1LL << 30);
}

namespace {

// The check boxes and plain texts as stored; the mark's place and the texts
// that end up in titles are read below, with their defaults.
void readCachedOptions(Session& s) {
  for (const OptionSpec& o : optionSpecs())
    if (o.kind == OptionKind::Check || o.kind == OptionKind::Text)
      s.options.read(s.paths.quarvelIni(), o.key);
}

// A mark text whose key is missing gets its default, which is also written back.
void readMarkText(Session& s, std::string& member, const char* key, const std::string& fallback) {
  member = s.readSetting("options", asciiLower(key));
  if (member.empty()) {
    member = fallback;
    s.writeSetting("options", key, member);
  }
}

const std::string kDefaultMark = std::string(1, kSpaceMark) + "*";
const std::string kDefaultNumSep = std::string(".") + kSpaceMark;

}  // namespace

void readOptions(Session& s) {
  readCachedOptions(s);
  s.options.read(s.paths.quarvelIni(), "oMark");
  readMarkText(s, s.options.tMark, "tMark", kDefaultMark);
  readMarkText(s, s.options.tNumSep, "tNumSep", kDefaultNumSep);
}

void runStartup(Session& s, UserDialogs& ui, StartupFrontEnd& fe, const std::string& commandLine) {
  step(ui, [&] { fe.hideMenus(); });
  // The settings and the cache read as empty beyond their limits; say so once.
  step(ui, [&] {
    for (const std::string& m : oversizedFileMessages(s)) ui.message(m);
  });
  step(ui, [&] {
    s.ScriptPath = s.paths.script().string();
    s.BadNameChars = kBadNameChars;
  });
  step(ui, [&] { readBufferSize(s); });
  step(ui, [&] { readBankSize(s); });
  step(ui, [&] {
    fe.showLoading();
    ui.pump();
  });
  step(ui, [&] { fe.appendVersionToCaption(); });
  step(ui, [&] {
    s.options.read(s.paths.quarvelIni(), "cErrorMSG");
    fe.setLoadingText("Loading... Generating crc32 table.");
    ui.pump();
  });
  step(ui, [&] { s.crcTable = BuildCrcTable(kCrcPolynomial); });
  step(ui, [&] {
    fe.setLoadingText("Loading... BigList.");
    ui.pump();
  });
  step(ui, [&] { s.bigList.load(s.paths.bigList()); });
  step(ui, [&] {
    fe.setLoadingText("Loading... NES Hacks.");
    ui.pump();
  });
  // The game list gets its "No Codes" row even when the file cannot be read.
  step(ui, [&] { codes::loadHackGames(s, &ui); });
  step(ui, [&] { fe.showHackGames(); });
  step(ui, [&] {
    fe.fillSaveSlots();
    ui.pump();
    fe.setLoadingText("Loading... Default Values.");
  });
  step(ui, [&] { fe.restoreEmulator(s.readSetting("files", "pnes")); });
  step(ui, [&] { readCachedOptions(s); });
  step(ui,
       [&] { fe.restoreBrowser(s.readSetting("files", "drive"), s.readSetting("files", "path")); });
  step(ui, [&] {
    const std::string pattern = s.readSetting("files", "pattern");
    if (!pattern.empty()) fe.setFilePattern(pattern);
  });
  step(ui, [&] { s.options.read(s.paths.quarvelIni(), "oMark"); });
  step(ui, [&] { readMarkText(s, s.options.tMark, "tMark", kDefaultMark); });
  step(ui, [&] { readMarkText(s, s.options.tNumSep, "tNumSep", kDefaultNumSep); });
  step(ui, [&] { fe.refreshBrowser(); });
  step(ui, [&] {
    if (!trimBlanks(commandLine).empty()) fe.loadCommandLineProject(commandLine);
  });
  step(ui, [&] { fe.closeLoading(); });
}

void loadSessionQuietly(Session& s, std::vector<std::string>* warnings) {
  if (warnings) *warnings = oversizedFileMessages(s);
  s.ScriptPath = s.paths.script().string();
  s.BadNameChars = kBadNameChars;
  try {
    readBufferSize(s);
  } catch (const std::invalid_argument&) {
  }
  try {
    readBankSize(s);
  } catch (const std::invalid_argument&) {
  }
  s.crcTable = BuildCrcTable(kCrcPolynomial);
  s.bigList.loadLater(s.paths.bigList());
  s.options.read(s.paths.quarvelIni(), "cErrorMSG");
  readOptions(s);
  // A build applies the codes a project ticked, so the games are needed here too.
  try {
    codes::loadHackGames(s, nullptr);
  } catch (const FileTooLarge& e) {
    if (warnings) warnings->push_back(std::string(e.what()) + ". " + kLeftAsItIs);
  } catch (const FileError&) {
  }
}

}  // namespace quarvel
