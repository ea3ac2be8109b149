// The load sequence run once at program start, behind the progress window.
// The domain steps run here; the steps that touch windows are calls on the
// front end, so the GUI, the command line and the tests share one order.
#pragma once

#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel {

inline const std::string kVersionText = "Version 1d2B";
inline const std::string kRecoveryMessage =
    "An unknown error occured while loading. Bypassing error, and hoping this dosn't criple the "
    "program.";

// The window side of the load sequence; every step does nothing by default.
class StartupFrontEnd {
 public:
  virtual ~StartupFrontEnd() = default;
  virtual void hideMenus() {}                                         // step 1
  virtual void showLoading() {}                                       // step 5
  virtual void appendVersionToCaption() {}                            // step 6
  virtual void setLoadingText(const std::string& /*text*/) {}         // steps 7, 9, 11, 13
  virtual void showHackGames() {}                                     // step 12, after loading
  virtual void fillSaveSlots() {}                                     // step 13
  virtual void restoreEmulator(const std::string& /*storedPath*/) {}  // step 14
  virtual void restoreBrowser(const std::string& /*drive*/, const std::string& /*path*/) {}  // 16
  virtual void setFilePattern(const std::string& /*pattern*/) {}       // step 17
  virtual void refreshBrowser() {}                                     // step 21
  virtual void loadCommandLineProject(const std::string& /*path*/) {}  // step 22
  virtual void closeLoading() {}                                       // step 23
};

// Runs steps 1 to 23 in order. A step that fails shows the recovery message and
// loading goes on with the next step.
void runStartup(Session& s, UserDialogs& ui, StartupFrontEnd& fe, const std::string& commandLine);

// The steps a tool without windows needs: buffer size, bank size, CRC table,
// database, hacks database and options (no questions). Files beyond their
// reader's limit are read as missing; their messages go to `warnings`.
void loadSessionQuietly(Session& s, std::vector<std::string>* warnings = nullptr);

// One message for each settings or cache file beyond its reader's limit (such a
// file reads as missing and is never replaced).
std::vector<std::string> oversizedFileMessages(const Session& s);

// Steps 3 and 4: the buffer capacity and the bank size from the settings. An
// empty value gives the default; a value that is not a positive whole number
// gives the default too and throws, so the caller can report it.
void readBufferSize(Session& s);
void readBankSize(Session& s);
// Steps 15, 18, 19 and 20 (the two mark defaults are written back when missing).
void readOptions(Session& s);

}  // namespace quarvel
