#include "core/ini.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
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
  // A value is one line of the file.
  std::string flat(value);
  for (char& c : flat)
    if (c == '\r' || c == '\n') c = ' ';
  value = flat;
  Line kv;
  kv.kind = Line::Key;
  kv.name = std::string(key);
  kv.text = std::string(key) + "=" + std::string(value);
  kv.valueAt = key.size() + 1;

  long s = findSection(section);
  if (s < 0) {
    Line head;
    head.kind = Line::Section;
    head.name = std::string(section);
    head.text = "[" + std::string(section) + "]";
    lines_.push_back(std::move(head));
    lines_.push_back(std::move(kv));
    return;
  }
  const long k = findKey(s, key);
  if (k >= 0) {
    // The key keeps the spelling it had in the file.
    Line& old = lines_[size_t(k)];
    old.text = old.text.substr(0, old.valueAt) + std::string(value);
    return;
  }
  // New key: after the last key line of the section, so blank lines stay between sections.
  size_t at = size_t(s) + 1;
  for (size_t i = size_t(s) + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
    if (lines_[i].kind != Line::Other || !trimBlanks(lines_[i].text).empty()) at = i + 1;
  lines_.insert(lines_.begin() + long(at), std::move(kv));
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
