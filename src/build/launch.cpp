#include "build/launch.h"

namespace quarvel::build {

void afterBuildLaunch(const Session& /*s*/, const std::filesystem::path& /*image*/) {
  // cEmu/tEmu/tArgu1 and cFlash/tFlash/tArgu2 start their programs here, without a
  // shell and without waiting; nothing is started yet.
}

}  // namespace quarvel::build
