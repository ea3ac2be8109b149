#include "core/biglist.h"

#include <algorithm>
#include <limits>

#include "core/files.h"

namespace quarvel {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view b, size_t at = 0) : b_(b), pos_(at) {}
  bool take(size_t n, std::string_view& out) {
    if (b_.size() - pos_ < n) return false;
    out = b_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool text(std::string_view& out) {
    std::string_view len;
    return take(2, len) && take(getLE16(len.data()), out);
  }
  // Steps over one record; false when it does not fit in what is left.
  bool skipRecord() {
    std::string_view v;
    return take(8, v) && text(v) && text(v) && text(v) && take(4, v) && text(v) && take(1, v) &&
           text(v);
  }
  size_t pos() const { return pos_; }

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

Bytes serializeEntries(const std::vector<BigListEntry>& entries) {
  Bytes out;
  for (const auto& e : entries) {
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

}  // namespace

BigList::BigList(const std::vector<BigListEntry>& entries) {
  adopt(table_, serializeEntries(entries));
}

size_t BigList::adopt(Table& t, Bytes bytes) {
  t = Table{};
  // Record offsets are 32 bits; the file's limit keeps far below that.
  if (bytes.size() > std::numeric_limits<uint32_t>::max()) bytes.resize(0);
  t.bytes = std::move(bytes);
  // Counted first, so the offsets take exactly their room and are never moved.
  const auto eachRecord = [&t](auto&& f) {
    size_t end = 0;
    while (end < t.bytes.size()) {
      Reader r(t.bytes, end);
      if (!r.skipRecord()) break;
      f(end);
      end = r.pos();
    }
    return end;
  };
  size_t count = 0;
  eachRecord([&count](size_t) { ++count; });
  t.starts.reserve(count);
  const size_t end = eachRecord([&t](size_t at) { t.starts.push_back(static_cast<uint32_t>(at)); });
  // The damaged tail goes; shrinking keeps the storage, so nothing is copied.
  t.bytes.resize(end);
  // The file is sorted; a hand-edited one still works through an index.
  const auto crc = [&t](uint32_t start) { return std::string_view(t.bytes).substr(start, 8); };
  if (!std::is_sorted(t.starts.begin(), t.starts.end(),
                      [&](uint32_t a, uint32_t b) { return crc(a) < crc(b); })) {
    t.order.resize(t.starts.size());
    for (uint32_t i = 0; i < t.order.size(); ++i) t.order[i] = i;
    std::stable_sort(t.order.begin(), t.order.end(),
                     [&](uint32_t a, uint32_t b) { return crc(t.starts[a]) < crc(t.starts[b]); });
  }
  return t.starts.size();
}

size_t BigList::parse(std::string_view bytes) {
  pending_.reset();
  return adopt(table_, Bytes(bytes));
}

size_t BigList::load(const std::filesystem::path& file) {
  pending_.reset();
  table_ = Table{};
  if (preload_ && preload_->file == file) {
    std::future<Table> read = std::move(preload_->table);
    preload_.reset();
    table_ = read.get();
    return table_.starts.size();
  }
  return adopt(table_, ReadWholeFile(file, kDatabaseLimit));
}

void BigList::preload(const std::filesystem::path& file) {
  preload_ = Preload{file, std::async(std::launch::async, [file] {
                       Table t;
                       adopt(t, ReadWholeFile(file, kDatabaseLimit));
                       return t;
                     })};
}

const BigList::Table& BigList::loaded() const {
  if (pending_) {
    try {
      adopt(table_, ReadWholeFile(*pending_, kDatabaseLimit));
    } catch (const FileTooLarge&) {
      // Said at every use, as no use can give an answer from this file.
      throw;
    } catch (const FileError&) {
      // An unreadable database is an empty one, as at startup.
      adopt(table_, {});
    }
    pending_.reset();
  }
  return table_;
}

BigListEntry BigList::operator[](size_t i) const {
  const Table& t = loaded();
  Reader r(t.bytes, t.starts.at(i));
  std::string_view crc, name, codes, follow, spare, note, num, comment;
  r.take(8, crc);
  r.text(name);
  r.text(codes);
  r.text(follow);
  r.take(4, spare);
  r.text(note);
  r.take(1, num);
  r.text(comment);  // every record in the table was checked whole when it was read
  BigListEntry e;
  e.Crc.setRaw(crc.data());
  e.GoodName = Bytes(name);
  e.GoodCodes = Bytes(codes);
  e.FollowInfo = Bytes(follow);
  std::copy(spare.begin(), spare.end(), e.Spare.begin());
  e.VersionNote = Bytes(note);
  e.VersionNum = static_cast<uint8_t>(num[0]);
  e.Comment = Bytes(comment);
  return e;
}

Bytes BigList::serialize() const { return loaded().bytes; }

std::string_view BigList::crcAt(uint32_t record) const {
  return std::string_view(table_.bytes).substr(table_.starts[record], 8);
}

int BigList::FindInBigList(std::string_view crcText) const {
  const Table& t = loaded();
  if (crcText.size() != 8) return -1;
  char key[8];
  for (size_t i = 0; i < 8; ++i) key[i] = asciiLower(crcText[i]);
  const std::string_view k(key, 8);
  const auto less = [this](uint32_t record, std::string_view v) { return crcAt(record) < v; };
  uint32_t found;
  if (t.order.empty()) {
    // Record numbers in file order are the sorted order.
    size_t lo = 0, hi = t.starts.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (less(static_cast<uint32_t>(mid), k))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == t.starts.size()) return -1;
    found = static_cast<uint32_t>(lo);
  } else {
    const auto it = std::lower_bound(t.order.begin(), t.order.end(), k, less);
    if (it == t.order.end()) return -1;
    found = *it;
  }
  return crcAt(found) == k ? static_cast<int>(found) : -1;
}

}  // namespace quarvel
