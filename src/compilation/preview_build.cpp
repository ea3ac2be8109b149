#include "compilation/preview_build.h"

#include "core/codepage.h"

namespace quarvel::compilation {

std::optional<size_t> menuPlace(const BuildResult& built, int slot) {
  // The check holds every header of the image in file order, one per entry written.
  if (built.check.entries.size() != built.entries.size()) return std::nullopt;
  size_t place = 0;
  for (size_t k = 0; k < built.entries.size(); ++k) {
    const bool listed = built.check.entries[k].listed();
    if (listed) ++place;
    if (built.entries[k].slot == slot) return listed ? std::optional(place) : std::nullopt;
  }
  return std::nullopt;
}

std::unique_ptr<PreviewBuild> buildPreviewImage(Session& s, UserDialogs& ui, BuildRequest request,
                                                int slot) {
  if (slot < 0 || slot >= s.roms.count()) return nullptr;
  const RomEntry entry = s.roms[slot];
  auto p = std::make_unique<PreviewBuild>();
  p->title = cp1252ToUtf8(entry.Title.trimmed());
  // Named after the ROM's own file, which the preview's title shows.
  std::filesystem::path name = entry.path().filename();
  p->image = p->folder.path() / name.replace_extension(".gba");
  request.blankSav = false;
  request.pad = false;  // bank padding changes nothing the emulator shows
  const BuildResult built = buildImage(s, ui, request, p->image);
  if (!built.written) return nullptr;
  const auto place = menuPlace(built, slot);
  const auto plan = place ? startPlan(built.check, *place) : std::nullopt;
  if (!plan) {
    ui.message(p->title + " cannot be previewed: the menu of " + built.check.reader.releaseName() +
               " does not list it.");
    return nullptr;
  }
  p->start = *plan;
  return p;
}

}  // namespace quarvel::compilation
