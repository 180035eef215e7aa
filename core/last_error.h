// The first internal failure code, shared by every instance of the loaded library.
#pragma once

#include <stdint.h>

#include <type_traits>

namespace zav {

// Keeps code unless an earlier one stands.
void RecordError(uint32_t code);
template <class Code>
requires std::is_enum_v<Code>
void RecordError(Code code) { RecordError(static_cast<uint32_t>(code)); }
uint32_t LastErrorCode();
// Only the matrix-id reader and the test probe set the word back.
void ResetLastError();
// The text of the recorded code; the engine has no texts, so it is always empty.
const char* LastErrorText();

// What a failing routine hands back: null for routines that build an object, the code for
// routines that return one.
struct Failure {
  uint32_t code;
  template <class T>
  constexpr operator T*() const {
    return nullptr;
  }
  constexpr operator uint32_t() const { return code; }
};

// Records the code, then fails with it.
template <class Code>
Failure Fail(Code code) {
  RecordError(static_cast<uint32_t>(code));
  return Failure{static_cast<uint32_t>(code)};
}

// Fails with the code without recording it.
template <class Code>
constexpr Failure Refuse(Code code) {
  return Failure{static_cast<uint32_t>(code)};
}

template <class Code>
constexpr uint32_t CodeOf(Code code) {
  return static_cast<uint32_t>(code);
}

}  // namespace zav
