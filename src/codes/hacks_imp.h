// Patching the cheat codes and hacks ticked for a ROM into its bytes while an
// image is built.
#pragma once

#include <vector>

#include "core/bytes.h"
#include "core/dialogs.h"
#include "core/session.h"

namespace quarvel::codes {

// Patches the codes ticked for slot `slot` into `data` (the ROM file's bytes,
// its 16-byte header included: a code's address is an offset into them).
// Patching never changes the number of bytes. A code that expects a value
// patches only a byte that holds it; a code with a placeholder asks the user
// through UserDialogs::enterValue, and a cancelled prompt leaves the byte. A
// code that cannot be applied (past the end of the ROM, malformed, a line the
// hacks file no longer holds) is left out with a message; nothing is written
// outside `data`. Returns the number of codes left out so (a cancelled prompt is
// the user's choice, not counted).
int HacksImp(Session& s, UserDialogs& ui, int slot, Bytes& data);

// Whether any code is ticked for the entry, so that HacksImp has something to patch.
bool HasCodes(const RomEntry& e);

// The same for an entry and a game table given directly.
int HacksImp(const std::vector<HackGameEntry>& games, const RomEntry& e, UserDialogs& ui,
             Bytes& data);

}  // namespace quarvel::codes
