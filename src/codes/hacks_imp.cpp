#include "codes/hacks_imp.h"

namespace quarvel::codes {

void HacksImp(Session& /*s*/, UserDialogs& /*ui*/, int /*slot*/, Bytes& /*data*/) {
  // The ticked codes of the slot (HackGame, HackNodes) are patched in here once the
  // hacks database is read; until then the ROM's bytes pass through unchanged.
}

}  // namespace quarvel::codes
