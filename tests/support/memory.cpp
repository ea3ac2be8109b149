#include "support/memory.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace quarvel::test {
namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
long long statusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long long kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  throw std::runtime_error("no " + key + " in /proc/self/status");
}

}  // namespace

long long peakGrowth(const std::function<void()>& f) {
  {
    // "5" resets the peak to the present resident size.
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    if (!reset.flush()) throw std::runtime_error("cannot reset the peak memory mark");
  }
  const long long before = statusBytes("VmRSS:");
  f();
  return statusBytes("VmHWM:") - before;
}

}  // namespace quarvel::test
