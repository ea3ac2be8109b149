// How much memory a piece of code takes at its peak, for tests that a reader
// stays small whatever the size of its input.
#pragma once

#include <functional>

namespace quarvel::test {

// Bytes the process's resident memory rose above its level before f, at the
// highest point while f ran (Linux: the peak is reset first through /proc).
long long peakGrowth(const std::function<void()>& f);

}  // namespace quarvel::test
