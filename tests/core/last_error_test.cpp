/*
 * Checks that the first recorded code stays until a reset, and that a refusal returns its code
 * without recording it.
 */
#include "core/last_error.h"

#include <gtest/gtest.h>

namespace {

TEST(LastError, KeepsTheFirstCode) {
  zav::ResetLastError();
  zav::RecordError(9021);
  zav::RecordError(4151);
  EXPECT_EQ(zav::LastErrorCode(), 9021u);
  EXPECT_STREQ(zav::LastErrorText(), "");
  zav::ResetLastError();
  EXPECT_EQ(zav::LastErrorCode(), 0u);
}

TEST(LastError, FailRecordsAndRefuseDoesNot) {
  zav::ResetLastError();
  const uint32_t refused = zav::Refuse(20005);
  EXPECT_EQ(refused, 20005u);
  EXPECT_EQ(zav::LastErrorCode(), 0u);
  // The result of Fail initialises a pointer as null while the code is recorded.
  int* none = zav::Fail(4451);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(zav::LastErrorCode(), 4451u);
  zav::ResetLastError();
}

}  // namespace
