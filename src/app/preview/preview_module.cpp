// The emulator module both programs open only to preview an image, so that
// they start without libmgba and the many libraries it needs.
#include "preview/mgba/runner_mgba.h"
#include "preview/runner_module.h"

extern "C" __attribute__((visibility("default"))) quarvel::preview::OpenRunnerFunction
quarvel_preview_opener() {
  return &quarvel::preview::openMgbaRunner;
}
