// The emulator quarvel-cli loads only to preview an image, so that its other
// commands start without libmgba and the many libraries it needs.
#include "app/preview/preview_module.h"

#include "preview/mgba/runner_mgba.h"

extern "C" __attribute__((visibility("default"))) quarvel::preview::OpenRunnerFunction
quarvel_preview_opener() {
  return &quarvel::preview::openMgbaRunner;
}
