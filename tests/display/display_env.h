#pragma once

#include <string>

namespace quarvel::test {

// Why no X server runs for the tests; empty when one does.
const std::string& noDisplay();
// Whether the server runs without shared memory.
bool noSharedMemory();

}  // namespace quarvel::test
