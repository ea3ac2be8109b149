// The code lines of one game of the hacks file, kept lean: the lines of a
// 64 MiB file are counted in millions, and a string of its own per line costs
// some 40 bytes before its text, many times the few bytes of a short line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace quarvel {

// The lines one after another in one block of bytes, with the offset where each ends.
class HackLines {
 public:
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const HackLines* lines, size_t i) : lines_(lines), i_(i) {}
    std::string_view operator*() const { return (*lines_)[i_]; }
    std::string_view operator[](difference_type n) const {
      return (*lines_)[size_t(difference_type(i_) + n)];
    }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++i_;
      return old;
    }
    const_iterator& operator--() {
      --i_;
      return *this;
    }
    const_iterator operator--(int) {
      auto old = *this;
      --i_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      i_ = size_t(difference_type(i_) + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return difference_type(a.i_) - difference_type(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.i_ == b.i_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.i_ <=> b.i_;
    }

   private:
    const HackLines* lines_ = nullptr;
    size_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;
  using size_type = size_t;

  HackLines() = default;
  HackLines(std::initializer_list<std::string_view> lines);
  HackLines(const std::vector<Bytes>& lines);  // NOLINT: a list of lines is HackLines

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t i) const {
    const size_t from = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(from, ends_[i] - from);
  }
  std::string_view at(size_t i) const;  // throws std::out_of_range past the last line
  std::string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(std::string_view line);
  void emplace_back(std::string_view line) { push_back(line); }
  // Gives back the room kept for lines still to come, once a game is complete.
  void shrink_to_fit();

  friend bool operator==(const HackLines& a, const HackLines& b) {
    return a.ends_ == b.ends_ && a.text_ == b.text_;
  }
  friend bool operator==(const HackLines& a, const std::vector<Bytes>& b);

 private:
  Bytes text_;
  // 32 bits are plenty: the hacks file is read only up to 64 MiB.
  std::vector<uint32_t> ends_;
};

}  // namespace quarvel
