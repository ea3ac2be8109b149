/*
 * Opens the guide the session's paths name, telling a missing file apart from a desktop that
 * cannot show it.
 */
#include "core/user_guide.h"

#include "core/files.h"

namespace quarvel {

bool openUserGuide(const Session& s, UserDialogs& ui) {
  const std::filesystem::path guide = s.paths.userGuide();
  if (FileExists(guide) == 0) {
    ui.message("The user guide '" + guide.string() + "' was not found.");
    return false;
  }
  // A session without a program starter gets the same message.
  if (!s.programStarter || !s.programStarter->openDocument(guide)) {
    ui.message("The user guide '" + guide.string() +
               "' could not be opened: the desktop has no program for text files.");
    return false;
  }
  return true;
}

}  // namespace quarvel
