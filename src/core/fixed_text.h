// A text field of exactly N single-byte characters: storing pads with spaces
// or cuts, reading yields all N characters, and a field never stored holds N
// bytes of code 0 (which the project file keeps as they are).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace quarvel {

template <std::size_t N>
class FixedText {
 public:
  FixedText() { bytes_.fill('\0'); }
  explicit FixedText(std::string_view s) { set(s); }

  void set(std::string_view s) {
    bytes_.fill(' ');
    s.copy(bytes_.data(), std::min(s.size(), N));
  }
  FixedText& operator=(std::string_view s) {
    set(s);
    return *this;
  }

  // Raw bytes as read from a file, kept unchanged (NUL bytes included).
  void setRaw(const char* p) { std::copy(p, p + N, bytes_.begin()); }
  void fillRaw(char c) { bytes_.fill(c); }

  std::string str() const { return std::string(bytes_.data(), N); }
  std::string trimmed() const { return std::string(trimSpaces(view())); }
  std::string_view view() const { return std::string_view(bytes_.data(), N); }
  const char* data() const { return bytes_.data(); }
  static constexpr std::size_t size() { return N; }

  bool operator==(const FixedText&) const = default;

 private:
  std::array<char, N> bytes_;
};

}  // namespace quarvel
