// Which keyboard key plays which GBA button in the preview window, kept in
// "Selvane.ini" (section "preview", one key per button). Keyboard keys are
// named as Qt's portable key texts name them ("X", "Return", "Up"), so the
// settings read the same on every desktop.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "preview/keys.h"

namespace quarvel::preview {

inline constexpr const char* kPreviewSection = "preview";

struct KeyMap {
  std::array<std::string, kKeyCount> keyboard;  // by GBA key

  // Arrows, X = A, Z = B, Enter = Start, Backspace = Select, A = L, S = R.
  static KeyMap defaults();
  // The stored mapping; a button without a stored key keeps its default.
  static KeyMap load(const std::filesystem::path& selvaneIni);
  // Gives `button` the keyboard key `name` and stores it at once. A button that
  // had that key gets the one `button` had, so no key plays two buttons.
  void assign(GbaKey button, const std::string& name, const std::filesystem::path& selvaneIni);
  // The button a keyboard key plays, if any.
  std::optional<GbaKey> buttonFor(const std::string& name) const;
};

}  // namespace quarvel::preview
