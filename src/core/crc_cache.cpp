#include "core/crc_cache.h"

#include <sys/stat.h>

#include <cctype>

#include "core/bytes.h"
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
  doc_ = std::move(o.doc_);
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

void CrcCache::index(const Item& item) {
  folders_.emplace(asciiLower(item.section), item.section);
  items_[indexKey(item.section, item.key)] = item;
}

void CrcCache::refresh() {
  const Stamp now = stampOf();
  if (loaded_ && now == stamp_) return;
  Bytes text;
  try {
    text = ReadWholeFile(file_, kCrcCacheLimit);
    readFailed_ = false;
  } catch (const FileError&) {
    // An unreadable file is never replaced by our few lines; it is read again
    // once it changes.
    readFailed_ = true;
  }
  doc_.parse(text);
  items_.clear();
  folders_.clear();
  // Every section names its folder, with keys or without: a line for a folder
  // spelled in another case would go into that section, and so to that folder.
  doc_.forEachSection(
      [this](std::string_view s) { folders_.emplace(asciiLower(s), std::string(s)); });
  doc_.forEachValue([this](std::string_view s, std::string_view k, std::string_view v) {
    // get() finds the first section of a name; so does the index.
    items_.emplace(indexKey(s, k), Item{std::string(s), std::string(k), std::string(v)});
  });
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
  const auto folder = folders_.find(asciiLower(section));
  if (folder != folders_.end() && folder->second != section) return {};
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
  refresh();
  if (readFailed_) {
    pending_.clear();
    return false;
  }
  for (const auto& p : pending_) doc_.set(p.section, p.key, p.value);
  pending_.clear();
  try {
    // An installed program keeps its cache in the user's data folder, which
    // may not exist yet.
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    WriteWholeFile(file_, doc_.serialize());
  } catch (const FileError&) {
    return false;
  }
  stamp_ = stampOf();
  return true;
}

}  // namespace quarvel
