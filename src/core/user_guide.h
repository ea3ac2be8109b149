// Help, "User Guide": the guide shipped with the program, opened in the
// desktop's own viewer for text files.
#pragma once

#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel {

// Opens "Quarvel.txt" through the session's program starter. A guide that is
// not there, or a desktop that cannot open it, is said through `ui`; false then.
bool openUserGuide(const Session& s, UserDialogs& ui);

}  // namespace quarvel
