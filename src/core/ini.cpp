#include "core/ini.h"

#include <sys/stat.h>

#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "core/change_lock.h"
#include "core/files.h"

namespace quarvel {

void IniDocument::parse(std::string_view text) {
  lines_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    // Every CR before the LF belongs to the line end: a line is written back without
    // them, so a CR kept in its text would end another line on the next read ("[/d" CR
    // CR LF named the folder "/d" CR, and after a write the folder "/d").
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    line.text = std::string(raw);
    const std::string_view t = trimBlanks(raw);
    if (!t.empty() && t.front() == '[') {
      // Up to the last bracket, so a folder name holding "]" still names its section.
      const auto close = t.rfind(']');
      line.kind = Line::Section;
      line.name = std::string(trimBlanks(
          t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!t.empty() && t.front() != ';') {
      const auto eq = raw.find('=');
      if (eq != std::string_view::npos) {
        line.kind = Line::Key;
        line.name = std::string(trimBlanks(raw.substr(0, eq)));
        line.valueAt = eq + 1;
      }
    }
    lines_.push_back(std::move(line));
    pos = end + 1;
  }
}

std::string IniDocument::serialize() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l.text;
    out += '\n';
  }
  return out;
}

long IniDocument::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Line::Section && iequals(lines_[i].name, section)) return long(i);
  return -1;
}

long IniDocument::findKey(long sectionLine, std::string_view key) const {
  for (size_t i = size_t(sectionLine) + 1; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::Section) break;
    if (lines_[i].kind == Line::Key && iequals(lines_[i].name, key)) return long(i);
  }
  return -1;
}

std::string IniDocument::get(std::string_view section, std::string_view key) const {
  const long s = findSection(section);
  if (s < 0) return {};
  const long k = findKey(s, key);
  if (k < 0) return {};
  const Line& l = lines_[size_t(k)];
  return std::string(trimBlanks(std::string_view(l.text).substr(l.valueAt)));
}

void IniDocument::forEachValue(
    const std::function<void(std::string_view, std::string_view, std::string_view)>& f) const {
  std::unordered_set<std::string> sectionsSeen, keysSeen;
  const Line* section = nullptr;
  for (const auto& l : lines_) {
    if (l.kind == Line::Section) {
      // A later section of a name already seen is never read by get().
      section = sectionsSeen.insert(asciiLower(l.name)).second ? &l : nullptr;
      keysSeen.clear();
    } else if (l.kind == Line::Key && section && keysSeen.insert(asciiLower(l.name)).second) {
      f(section->name, l.name, trimBlanks(std::string_view(l.text).substr(l.valueAt)));
    }
  }
}

void IniDocument::forEachSection(const std::function<void(std::string_view)>& f) const {
  std::unordered_set<std::string> seen;
  for (const auto& l : lines_)
    if (l.kind == Line::Section && seen.insert(asciiLower(l.name)).second) f(l.name);
}

bool IniDocument::has(std::string_view section, std::string_view key) const {
  const long s = findSection(section);
  return s >= 0 && findKey(s, key) >= 0;
}

void IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
  setAll({{section, key, value}});
}

void IniDocument::setAll(const std::vector<IniValue>& values) {
  // Grouped by section, in the order each is first named: the keys of one
  // section never move another's, so the result is that of set() after set(),
  // with one look through each section instead of one per value.
  std::vector<std::string> order;
  std::unordered_map<std::string, std::vector<const IniValue*>> bySection;
  for (const IniValue& v : values) {
    auto [it, added] = bySection.try_emplace(asciiLower(v.section));
    if (added) order.push_back(it->first);
    it->second.push_back(&v);
  }
  for (const std::string& name : order) {
    const std::vector<const IniValue*>& group = bySection[name];
    long s = findSection(group.front()->section);
    if (s < 0) {
      Line head;
      head.kind = Line::Section;
      head.name = std::string(group.front()->section);
      head.text = "[" + head.name + "]";
      lines_.push_back(std::move(head));
      s = long(lines_.size()) - 1;
    }
    // The first key of each name in the section, and where new keys go: after
    // its last key line, so blank lines stay between sections.
    std::unordered_map<std::string, size_t> keys;
    size_t at = size_t(s) + 1;
    for (size_t i = size_t(s) + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i) {
      if (lines_[i].kind == Line::Key) keys.try_emplace(asciiLower(lines_[i].name), i);
      if (lines_[i].kind != Line::Other || !trimBlanks(lines_[i].text).empty()) at = i + 1;
    }
    std::vector<Line> added;
    std::unordered_map<std::string, size_t> addedKeys;
    for (const IniValue* v : group) {
      // A value is one line of the file.
      std::string flat(v->value);
      for (char& c : flat)
        if (c == '\r' || c == '\n') c = ' ';
      const std::string lower = asciiLower(v->key);
      Line* old = nullptr;
      if (const auto k = keys.find(lower); k != keys.end()) old = &lines_[k->second];
      if (const auto k = addedKeys.find(lower); k != addedKeys.end()) old = &added[k->second];
      if (old) {
        // The key keeps the spelling it had.
        old->text = old->text.substr(0, old->valueAt) + flat;
        continue;
      }
      Line kv;
      kv.kind = Line::Key;
      kv.name = std::string(v->key);
      kv.text = kv.name + "=" + flat;
      kv.valueAt = v->key.size() + 1;
      addedKeys.emplace(lower, added.size());
      added.push_back(std::move(kv));
    }
    lines_.insert(lines_.begin() + long(at), std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
  }
}

namespace {

// Settings are read key by key (a start or a build reads some thirty keys); one
// parse serves them all while the file stays the same file with the same size and
// modification time. Our own writes rename a new file into place, so they are
// always seen; so is an editor's, which changes the time.
struct ParsedIni {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  IniDocument doc;
};

bool sameFile(const ParsedIni& p, const struct stat& st) {
  return p.device == st.st_dev && p.inode == st.st_ino && p.size == st.st_size &&
         p.modified.tv_sec == st.st_mtim.tv_sec && p.modified.tv_nsec == st.st_mtim.tv_nsec;
}

std::string readIniValue(const std::filesystem::path& file, std::string_view section,
                         std::string_view key) {
  static std::mutex mutex;
  static std::map<std::string, ParsedIni> parsed;  // a few settings files at most
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  const std::lock_guard<std::mutex> lock(mutex);
  auto it = parsed.find(file.native());
  if (it == parsed.end() || !sameFile(it->second, st)) {
    Bytes text;
    try {
      text = ReadWholeFile(file, kSettingsLimit);
    } catch (const FileError&) {
      parsed.erase(file.native());
      return {};
    }
    if (parsed.size() >= 8) parsed.clear();
    ParsedIni p;
    p.device = st.st_dev;
    p.inode = st.st_ino;
    p.size = st.st_size;
    p.modified = st.st_mtim;
    p.doc.parse(text);
    // A file that changed while it was read is parsed again at the next read.
    if (text.size() != static_cast<size_t>(st.st_size)) p.size = -1;
    it = parsed.insert_or_assign(file.native(), std::move(p)).first;
  }
  return it->second.doc.get(section, key);
}

}  // namespace

std::string ReadINI(const std::filesystem::path& file, std::string_view section,
                    std::string_view key) {
  std::string v = readIniValue(file, section, asciiLower(key));
  if (v.size() > kIniValueMax) v.resize(kIniValueMax);
  return v;
}

void WriteINIChecked(const std::filesystem::path& file, std::string_view section,
                     std::string_view key, std::string_view value) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const ChangeLock lock(file);
  const Bytes before = ReadWholeFile(file, kSettingsLimit);
  IniDocument doc(before);
  doc.set(section, key, value);
  Bytes after = doc.serialize();
  // A value stored already costs no write: the start-up sets several so, and
  // every write is a durable one.
  if (after == before) return;
  WriteWholeFile(file, after);
}

void WriteINI(const std::filesystem::path& file, std::string_view section, std::string_view key,
              std::string_view value) {
  try {
    WriteINIChecked(file, section, key, value);
  } catch (const FileError&) {
    // Settings writes report nothing; the old file stays as it was.
  }
}

std::string encodeSpaces(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == ' ') c = kSpaceMark;
  return r;
}

std::string decodeSpaces(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c == kSpaceMark) c = ' ';
  return r;
}

}  // namespace quarvel
