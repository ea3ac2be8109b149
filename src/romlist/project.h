// Project files: the whole ROM buffer as binary records, one per slot.
#pragma once

#include <filesystem>
#include <string>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::romlist {

// The file form of every slot of the buffer.
Bytes serializeProject(const RomBuffer& roms);

struct ProjectLoad {
  int recordsRead = 0;     // records placed into slots
  int recordsLeftOut = 0;  // whole records beyond the buffer's capacity
  bool damaged = false;    // a record did not fit in the bytes left; reading stopped there
  std::string message;     // what to tell the user, empty when all went well
};

// Replaces the buffer with the records of a project file. Never creates a file.
// Throws FileError when the file cannot be read.
ProjectLoad LoadProject(Session& s, const std::filesystem::path& file);
// Writes every slot through a temporary file. Throws FileError.
void SaveProject(const Session& s, const std::filesystem::path& file);

// The "&Save Project" and "&Load Project" commands with their dialogs and
// questions. Return true when the buffer was saved / replaced.
bool saveProjectCommand(Session& s, UserDialogs& ui);
bool loadProjectCommand(Session& s, UserDialogs& ui);

}  // namespace quarvel::romlist
