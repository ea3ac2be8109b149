#include "core/crc_cache.h"

#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cctype>
#include <optional>

#include "core/bytes.h"
#include "core/change_lock.h"
#include "core/files.h"

namespace quarvel {

CrcCache::~CrcCache() {
  try {
    flush();
  } catch (...) {
  }
}

CrcCache::CrcCache(CrcCache&& o) noexcept { take(o); }

CrcCache& CrcCache::operator=(CrcCache&& o) noexcept {
  if (this == &o) return *this;
  try {
    flush();
  } catch (...) {
  }
  take(o);
  return *this;
}

void CrcCache::take(CrcCache& o) noexcept {
  file_ = std::move(o.file_);
  loaded_ = o.loaded_;
  readFailed_ = o.readFailed_;
  stamp_ = o.stamp_;
  text_ = std::move(o.text_);
  items_ = std::move(o.items_);
  folders_ = std::move(o.folders_);
  pending_ = std::move(o.pending_);
  pendingSince_ = o.pendingSince_;
  // The moved-from cache must not write anything when it goes.
  o.pending_.clear();
  o.loaded_ = false;
}

bool CrcCache::safeName(std::string_view section, std::string_view key) {
  const auto clean = [](std::string_view s) {
    return !s.empty() && s.find_first_of("\r\n") == std::string_view::npos &&
           trimBlanks(s).size() == s.size();
  };
  return clean(section) && clean(key) && key.find('=') == std::string_view::npos &&
         key.front() != '[' && key.front() != ';';
}

std::string CrcCache::indexKey(std::string_view section, std::string_view key) {
  std::string k = asciiLower(section);
  k += '\0';
  k += asciiLower(key);
  return k;
}

CrcCache::Stamp CrcCache::stampOf() const {
  struct stat st {};
  if (file_.empty() || ::stat(file_.c_str(), &st) != 0) return {};
  return Stamp{true, static_cast<long long>(st.st_size),
               static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
               static_cast<unsigned long long>(st.st_ino)};
}

namespace {

// One line of the text from `pos`: its bytes without the line end (a LF and
// every CR before it), and where the next line starts.
std::string_view lineAt(std::string_view text, size_t pos, size_t& next) {
  size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  next = end + 1;
  std::string_view raw = text.substr(pos, end - pos);
  while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return raw;
}

// The name of the section header line at `pos`, as the settings store reads it
// (up to the last bracket, trimmed); nothing when the line is no header.
std::optional<std::string_view> headerAt(std::string_view text, size_t pos, size_t& next) {
  const std::string_view t = trimBlanks(lineAt(text, pos, next));
  if (t.empty() || t.front() != '[') return std::nullopt;
  const auto close = t.rfind(']');
  return trimBlanks(
      t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// The first line from the line start `from` on that may be a section header:
// one that begins with "[" or a blank (the text's size when there is none).
// Only those are read whole; a large cache is some 100,000 lines of keys, which
// this passes over sixteen bytes at a time.
size_t headerCandidate(std::string_view text, size_t from) {
  const auto candidate = [](char c) { return c == '[' || c == ' ' || c == '\t'; };
  const size_t n = text.size();
  if (from >= n) return n;
  if (candidate(text[from])) return from;
  size_t at = from;
#ifdef __SSE2__
  const char* const data = text.data();
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i open = _mm_set1_epi8('['), space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  for (; at + 17 <= n; at += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1));
    const __m128i starts = _mm_or_si128(
        _mm_cmpeq_epi8(b, open), _mm_or_si128(_mm_cmpeq_epi8(b, space), _mm_cmpeq_epi8(b, tab)));
    const auto hits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, newline), starts)));
    if (hits != 0) return at + static_cast<size_t>(__builtin_ctz(hits)) + 1;
  }
#endif
  for (; at + 1 < n; ++at)
    if (text[at] == '\n' && candidate(text[at + 1])) return at + 1;
  return n;
}

}  // namespace

void CrcCache::place(Folder& f, std::string_view section) const {
  const std::string_view text = text_;
  f.known = false;
  for (size_t pos = headerCandidate(text, 0), next = 0; pos < text.size();
       pos = headerCandidate(text, next)) {
    const auto name = headerAt(text, pos, next);
    if (!name) continue;
    if (f.known) {  // the next header ends the folder's lines
      f.end = pos;
      return;
    }
    if (!iequals(*name, section)) continue;
    f.known = true;
    f.spelling = std::string(*name);
    f.begin = std::min(next, text.size());
    f.end = text.size();
  }
}

CrcCache::Folder& CrcCache::folder(std::string_view section) {
  auto [at, added] = folders_.try_emplace(asciiLower(section));
  if (added) place(at->second, section);
  return at->second;
}

void CrcCache::index(const Item& item) {
  // The folder's own lines are read first, so that they cannot take the place
  // of this one.
  Folder& f = folder(item.section);
  readFolder(f);
  if (!f.known) {
    f.known = true;
    f.spelling = item.section;
  }
  items_[indexKey(item.section, item.key)] = item;
}

void CrcCache::readFolder(Folder& f) {
  if (f.read) return;
  f.read = true;
  if (!f.known) return;
  const std::string_view text = std::string_view(text_).substr(0, f.end);
  for (size_t pos = f.begin, next = 0; pos < text.size(); pos = next) {
    const std::string_view raw = lineAt(text, pos, next);
    const std::string_view t = trimBlanks(raw);
    if (t.empty() || t.front() == ';') continue;
    const auto eq = raw.find('=');
    if (eq == std::string_view::npos) continue;
    // The first key of a name counts; a line stored meanwhile counts before it.
    const std::string_view key = trimBlanks(raw.substr(0, eq));
    items_.try_emplace(
        indexKey(f.spelling, key),
        Item{f.spelling, std::string(key), std::string(trimBlanks(raw.substr(eq + 1)))});
  }
}

void CrcCache::refresh() {
  const Stamp now = stampOf();
  if (loaded_ && now == stamp_) return;
  try {
    text_ = ReadWholeFile(file_, kCrcCacheLimit);
    readFailed_ = false;
  } catch (const FileError&) {
    // An unreadable file is never replaced by our few lines; it is read again
    // once it changes.
    text_.clear();
    readFailed_ = true;
  }
  // Folders are looked for again as they are asked for: every section names its
  // folder, with keys or without, so a line for a folder spelled in another case
  // would go into that section, and so to that folder.
  items_.clear();
  folders_.clear();
  for (const auto& p : pending_) index(p);
  stamp_ = now;
  loaded_ = true;
}

namespace {

bool isCrcText(std::string_view v) {
  if (v.size() != 8) return false;
  for (char c : v)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

CrcCache::Lookup CrcCache::lookup(std::string_view section, std::string_view key) {
  if (!safeName(section, key)) return {};
  refresh();
  Folder& f = folder(section);
  if (f.known && f.spelling != section) return {};
  readFolder(f);
  const auto it = items_.find(indexKey(section, key));
  if (it == items_.end()) return {std::nullopt, true};
  if (it->second.key != key) return {};
  // A value we did not write (hand-edited, cut) is no CRC; it is computed and replaced.
  if (!isCrcText(it->second.value)) return {std::nullopt, true};
  return {it->second.value, true};
}

void CrcCache::store(std::string_view section, std::string_view key, std::string_view crc) {
  if (!lookup(section, key).storable) return;
  Item item{std::string(section), std::string(key), std::string(crc)};
  if (pending_.empty()) pendingSince_ = std::chrono::steady_clock::now();
  index(item);
  pending_.push_back(std::move(item));
}

bool CrcCache::flush() {
  if (pending_.empty()) return true;
  // An installed program keeps its cache in the user's data folder, which may not
  // exist yet.
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // Another program's lines, read by refresh(), must not be lost to its next write. The
  // cache is only a shortcut: a short wait, and the lines wait for the next flush.
  std::optional<ChangeLock> lock;
  try {
    lock.emplace(file_, std::chrono::milliseconds(1000));
  } catch (const FileError&) {
    return false;  // the lines stay pending for the next flush
  }
  refresh();
  if (readFailed_) {
    pending_.clear();
    return false;
  }
  // The whole text is parsed only to be written, with every byte of it kept.
  IniDocument doc(text_);
  std::vector<IniValue> values;
  values.reserve(pending_.size());
  for (const auto& p : pending_) values.push_back({p.section, p.key, p.value});
  doc.setAll(values);
  pending_.clear();
  Bytes written = doc.serialize();
  try {
    WriteWholeFile(file_, written);
  } catch (const FileError&) {
    return false;
  }
  text_ = std::move(written);
  // The folders asked for keep what was read of them; their lines moved.
  for (auto& [lower, f] : folders_) {
    const std::string spelling = f.spelling;
    place(f, spelling);
  }
  stamp_ = stampOf();
  return true;
}

}  // namespace quarvel
