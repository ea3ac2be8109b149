// How much memory a piece of code takes at its peak, for tests that a reader
// stays small whatever the size of its input.
#pragma once

#include <functional>

namespace quarvel::test {

// Under AddressSanitizer freed memory waits in a quarantine, so a peak then says
// nothing about the code; tests of how much a reader keeps are skipped there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeaksMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPeaksMeasurable = false;
#else
inline constexpr bool kPeaksMeasurable = true;
#endif
#else
inline constexpr bool kPeaksMeasurable = true;
#endif

// Bytes the process's resident memory rose above its level before f, at the
// highest point while f ran (Linux: the peak is reset first through /proc).
long long peakGrowth(const std::function<void()>& f);

}  // namespace quarvel::test
