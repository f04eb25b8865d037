// Fields of packed records may sit at any address, so a test compares a
// copy of such a field instead of binding a reference to it (the test
// macros take their operands by reference).
#pragma once

namespace mfptest {

template <class T>
constexpr T Copy(T value) {
  return value;
}

}  // namespace mfptest
