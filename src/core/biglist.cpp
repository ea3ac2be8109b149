#include "core/biglist.h"

#include <algorithm>

#include "core/files.h"

namespace quarvel {

BigList::BigList(std::vector<BigListEntry> entries) : entries_(std::move(entries)) { index(); }

namespace {

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool take(size_t n, std::string_view& out) {
    if (b_.size() - pos_ < n) return false;
    out = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool text(Bytes& out) {
    std::string_view len, body;
    if (!take(2, len)) return false;
    if (!take(getLE16(len.data()), body)) return false;
    out.assign(body);
    return true;
  }
  size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == b_.size(); }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

void putText(Bytes& out, const Bytes& t) {
  // The length field is 16 bits; a longer text is cut to what it can count.
  const size_t n = std::min<size_t>(t.size(), 0xFFFF);
  putLE16(out, static_cast<uint16_t>(n));
  out.append(t, 0, n);
}

}  // namespace

size_t BigList::parse(std::string_view bytes) {
  pending_.reset();
  return parseInto(bytes);
}

size_t BigList::parseInto(std::string_view bytes) const {
  entries_.clear();
  // Records are rarely shorter than this; one allocation instead of a dozen.
  entries_.reserve(bytes.size() / 48);
  Reader r(bytes);
  while (!r.atEnd()) {
    // Filled in place: the table is read at every start, and moving 16000 records costs.
    BigListEntry& e = entries_.emplace_back();
    std::string_view crc, spare, num;
    if (!r.take(8, crc) || !r.text(e.GoodName) || !r.text(e.GoodCodes) || !r.text(e.FollowInfo) ||
        !r.take(4, spare) || !r.text(e.VersionNote) || !r.take(1, num) || !r.text(e.Comment)) {
      entries_.pop_back();
      break;
    }
    e.Crc.setRaw(crc.data());
    std::copy(spare.begin(), spare.end(), e.Spare.begin());
    e.VersionNum = static_cast<uint8_t>(num[0]);
  }
  index();
  return entries_.size();
}

size_t BigList::load(const std::filesystem::path& file) { return parse(ReadWholeFile(file)); }

const std::vector<BigListEntry>& BigList::loaded() const {
  if (pending_) {
    const std::filesystem::path file = *pending_;
    pending_.reset();
    try {
      parseInto(ReadWholeFile(file));
    } catch (const FileError&) {
      // An unreadable database is an empty one, as at startup.
      parseInto({});
    }
  }
  return entries_;
}

Bytes BigList::serialize() const {
  Bytes out;
  for (const auto& e : loaded()) {
    out.append(e.Crc.view());
    putText(out, e.GoodName);
    putText(out, e.GoodCodes);
    putText(out, e.FollowInfo);
    out.append(e.Spare.data(), 4);
    putText(out, e.VersionNote);
    out.push_back(static_cast<char>(e.VersionNum));
    putText(out, e.Comment);
  }
  return out;
}

void BigList::index() const {
  order_.resize(entries_.size());
  for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  auto less = [this](uint32_t a, uint32_t b) {
    return entries_[a].Crc.view() < entries_[b].Crc.view();
  };
  if (!std::is_sorted(order_.begin(), order_.end(), less))
    std::stable_sort(order_.begin(), order_.end(), less);
}

int BigList::FindInBigList(std::string_view crcText) const {
  loaded();
  if (crcText.size() != 8) return -1;
  char key[8];
  for (size_t i = 0; i < 8; ++i) key[i] = asciiLower(crcText[i]);
  const std::string_view k(key, 8);
  const auto it = std::lower_bound(
      order_.begin(), order_.end(), k,
      [this](uint32_t i, std::string_view v) { return entries_[i].Crc.view() < v; });
  if (it == order_.end() || entries_[*it].Crc.view() != k) return -1;
  return static_cast<int>(*it);
}

}  // namespace quarvel
