// The client library reads database names (and other texts of the legacy
// calls) in the character set of the process's LC_CTYPE, fixed at its first
// call; in the C locale a name with non-ASCII letters is refused with
// "Cannot transliterate character between character sets". The program
// runs with a UTF-8 LC_CTYPE, the ANSI code page of this platform; so does
// this test binary, from before its first test.
#include <gtest/gtest.h>

#include <clocale>

namespace {
class Utf8CType : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "no C.UTF-8 locale"; }
};

const ::testing::Environment* const kUtf8CType = ::testing::AddGlobalTestEnvironment(new Utf8CType);
}  // namespace
