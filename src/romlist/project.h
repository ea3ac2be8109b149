// Project files: the whole ROM buffer as binary records, one per slot.
#pragma once

#include <filesystem>
#include <string>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

inline const std::string kProjectFilter = "Quarvel Project Files|*.QVR|All Files|*.*";
inline const std::string kSaveProjectTitle = "Enter in filename to save your project as";
inline const std::string kLoadProjectTitle = "Enter in filename of your project";
inline const std::string kOverwriteQuestion = "This file already exists, do you wish to overwrite?";

// The file form of every slot of the buffer. Throws std::length_error when a
// text is longer than its 2-byte length can say.
Bytes serializeProject(const RomBuffer& roms);

struct ProjectLoad {
  int recordsRead = 0;     // records placed into slots
  int recordsLeftOut = 0;  // ROM records beyond the buffer's capacity, not loaded
  bool damaged = false;    // a record did not fit in the bytes left; reading stopped there
  std::string message;     // what to tell the user, empty when all went well
};

// Replaces the buffer with the records of project bytes. Slot BuffSize stays
// empty: a ROM record that would land there is counted as left out.
ProjectLoad parseProject(std::string_view bytes, RomBuffer& roms);

// Replaces the buffer with the records of a project file. Never creates a file.
// Throws FileError when the file cannot be read; the buffer is then unchanged.
ProjectLoad LoadProject(Session& s, const std::filesystem::path& file);
// Writes every slot through a temporary file. Throws FileError; the old file
// then stays as it was.
void SaveProject(const Session& s, const std::filesystem::path& file);

// LoadProject with its messages shown (a file that cannot be read, records left
// out, a damaged file), as the load command and the project named on the
// command line at startup need it. True when the buffer was replaced; the
// caller then redraws the list and the totals.
bool openProject(Session& s, UserDialogs& ui, const std::filesystem::path& file);

// The "&Save Project" and "&Load Project" commands with their dialogs and
// questions. Return true when the buffer was saved / replaced.
bool saveProjectCommand(Session& s, UserDialogs& ui);
bool loadProjectCommand(Session& s, UserDialogs& ui);

// "Save": into the project the list was loaded from or last saved to, without
// a dialog; a list that has none is saved as saveProjectCommand saves.
bool saveCurrentProject(Session& s, UserDialogs& ui);

inline const std::string kUntitledProject = "Untitled";
// The project's file name, as a question names it; "Untitled" for a new list.
std::string projectDisplayName(const Session& s);

// Before the list is closed, replaced or thrown away: when it changed since it
// was loaded or saved, asks "Save changes to <project>?". True when the work
// may go on (nothing changed, No, or Yes and saved); false for Cancel and for
// a save that was cancelled or failed.
bool keepOrDiscardChanges(Session& s, UserDialogs& ui);

// Starts an empty list that counts as saved and belongs to no project file.
void newProject(Session& s);

}  // namespace quarvel::romlist
