// Patching the cheat codes and hacks ticked for a ROM into its bytes while an
// image is built.
#pragma once

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::codes {

// Patches the codes ticked for slot `slot` into `data` (the ROM file's bytes).
// Patching never changes the number of bytes. It may ask the user for values.
void HacksImp(Session& s, UserDialogs& ui, int slot, Bytes& data);

}  // namespace quarvel::codes
