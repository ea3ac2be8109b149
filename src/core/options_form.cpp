/*
 * Turns option values from settings text into an OptionCache and back, with each key's OptionKind
 * choosing the conversion. Loading parses the file once and decodes key by key; saving encodes the
 * form in write order, merges the result into a freshly read document, and updates the session's
 * cache last. Loading and storing must stay inverse for title texts, or code 255 would leak into
 * the edited values.
 */
#include "core/options_form.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/change_lock.h"
#include "core/files.h"
#include "core/ini.h"

namespace quarvel {

OptionKind optionKind(std::string_view key) {
  const OptionSpec* o = findOption(key);
  return o ? o->kind : OptionKind::Text;
}

const std::vector<std::string>& optionWriteOrder() {
  // Built on the first call and kept. Equal writeRank values would leave their keys in no
  // guaranteed order, since std::sort is not stable.
  static const std::vector<std::string> order = [] {
    std::vector<const OptionSpec*> specs;
    for (const auto& o : optionSpecs()) specs.push_back(&o);
    std::sort(specs.begin(), specs.end(),
              [](const OptionSpec* a, const OptionSpec* b) { return a->writeRank < b->writeRank; });
    std::vector<std::string> keys;
    for (const OptionSpec* o : specs) keys.emplace_back(o->key);
    return keys;
  }();
  return order;
}

OptionCache loadOptionsForm(const std::filesystem::path& ini) {
  // One read of the file serves every key; the values are those ReadINI gives.
  IniDocument doc;
  try {
    doc.parse(ReadWholeFile(ini, kSettingsLimit));
  } catch (const FileError&) {
    // An unreadable settings file reads as empty, as every setting does.
  }
  auto value = [&](const std::string& key) {
    std::string v = doc.get("options", asciiLower(key));
    if (v.size() > kIniValueMax) v.resize(kIniValueMax);
    return v;
  };
  OptionCache form;
  for (const auto& key : OptionCache::keys()) {
    const std::string v = value(key);
    switch (optionKind(key)) {
      case OptionKind::Check:
        // Normalises the number: a stored "2" becomes "1", while text that is not a whole number
        // gives "0".
        form.set(key, optionNumber(v) != 0 ? "1" : "0");
        break;
      case OptionKind::MarkPlace:
        // Empty, or a place the dialog does not offer, gives "after the title".
        form.set(key, v);
        if (form.oMark < 0 || form.oMark > 2) form.oMark = 1;
        break;
      case OptionKind::TitleText:
        form.set(key, decodeSpaces(v));
        break;
      case OptionKind::Text:
        form.set(key, v);
        break;
    }
  }
  return form;
}

std::vector<std::pair<std::string, std::string>> storedOptions(const OptionCache& form) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& key : optionWriteOrder()) {
    // The dereference relies on get() knowing every key of the option table, from which this order
    // is built.
    const std::string v = *form.get(key);
    switch (optionKind(key)) {
      case OptionKind::Check:
        out.emplace_back(key, optionNumber(v) != 0 ? "1" : "0");
        break;
      case OptionKind::MarkPlace:
        out.emplace_back(key, form.oMark == 0 ? "0" : form.oMark == 1 ? "1" : "2");
        break;
      case OptionKind::TitleText:
        out.emplace_back(key, encodeSpaces(v));
        break;
      case OptionKind::Text:
        out.emplace_back(key, v);
        break;
    }
  }
  return out;
}

void saveOptionsForm(Session& s, const OptionCache& form) {
  const auto values = storedOptions(form);
  const auto ini = s.paths.quarvelIni();
  std::error_code ec;
  std::filesystem::create_directories(ini.parent_path(), ec);
  // Held from before the read until the function returns, so another holder of this lock cannot
  // change the file between the read and the write.
  const ChangeLock lock(ini);
  IniDocument doc(ReadWholeFile(ini, kSettingsLimit));
  for (const auto& [key, v] : values) doc.set("options", key, v);
  WriteWholeFile(ini, doc.serialize());

  OptionCache fresh = form;
  // A loaded form has an empty MapperList, so copying it unchanged would wipe the session's list.
  fresh.MapperList = s.options.MapperList;
  // Only number options take their stored form, so a cPad of 5 is cached as 1. Title texts are
  // passed over because their stored form holds code 255.
  for (const auto& [key, v] : values)
    if (optionKind(key) == OptionKind::Check || optionKind(key) == OptionKind::MarkPlace)
      fresh.set(key, v);
  s.options = fresh;
}

}  // namespace quarvel
