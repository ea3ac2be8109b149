// "Preview this ROM": the ROM list built into a private temporary folder, with
// how to start one of its entries from PocketNES's menu, so that a user sees the
// game run without a flash cart.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "compilation/build.h"
#include "compilation/check.h"
#include "core/dialogs.h"
#include "core/session.h"
#include "core/temp_files.h"

namespace quarvel::compilation {

struct PreviewBuild {
  TemporaryFolder folder{"quarvel-rom-"};
  std::filesystem::path image;  // in `folder`, named after the ROM's title
  StartPlan start;              // from power-on to the ROM running
  std::string title;            // the entry's title as the menu shows it
};

// Builds the list as `request` asks (its target a file in a new temporary
// folder, no blank save) and finds where the entry of `slot` stands in the
// menu. Nothing when the build stopped or PocketNES would not list that entry;
// the reason has been said through `ui`.
std::unique_ptr<PreviewBuild> buildPreviewImage(Session& s, UserDialogs& ui, BuildRequest request,
                                                int slot);

// The 1-based place in the menu of the entry the build wrote for `slot`:
// nothing when the build left it out or the menu does not list it.
std::optional<size_t> menuPlace(const BuildResult& built, int slot);

}  // namespace quarvel::compilation
