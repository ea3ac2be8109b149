/*
 * Starts from built-in keys, lays the stored ones over them, and writes each reassignment back at
 * once.
 */
#include "preview/key_map.h"

#include "core/ini.h"

namespace quarvel::preview {

KeyMap KeyMap::defaults() {
  KeyMap m;
  m.keyboard[A] = "X";
  m.keyboard[B] = "Z";
  m.keyboard[Select] = "Backspace";
  m.keyboard[Start] = "Return";
  m.keyboard[Right] = "Right";
  m.keyboard[Left] = "Left";
  m.keyboard[Up] = "Up";
  m.keyboard[Down] = "Down";
  m.keyboard[R] = "S";
  m.keyboard[L] = "A";
  return m;
}

KeyMap KeyMap::load(const std::filesystem::path& selvaneIni) {
  KeyMap m = defaults();
  for (int k = 0; k < kKeyCount; ++k) {
    const std::string stored =
        ReadINI(selvaneIni, kPreviewSection, keyName(static_cast<GbaKey>(k)));
    if (!stored.empty()) m.keyboard[static_cast<size_t>(k)] = stored;
  }
  return m;
}

void KeyMap::assign(GbaKey button, const std::string& name,
                    const std::filesystem::path& selvaneIni) {
  // Looked up before anything changes, or the search could find button itself and miss the one
  // losing its key.
  const auto other = buttonFor(name);
  if (other && *other != button) {
    // With the defaults, giving A the key "Z" first hands A's "X" to B, before A's entry is
    // overwritten.
    keyboard[static_cast<size_t>(*other)] = keyboard[static_cast<size_t>(button)];
    WriteINI(selvaneIni, kPreviewSection, keyName(*other), keyboard[static_cast<size_t>(*other)]);
  }
  keyboard[static_cast<size_t>(button)] = name;
  WriteINI(selvaneIni, kPreviewSection, keyName(button), name);
}

std::optional<GbaKey> KeyMap::buttonFor(const std::string& name) const {
  // If two buttons were stored with the same key, the lower one in GbaKey order is found.
  for (int k = 0; k < kKeyCount; ++k)
    if (keyboard[static_cast<size_t>(k)] == name) return static_cast<GbaKey>(k);
  return std::nullopt;
}

}  // namespace quarvel::preview
