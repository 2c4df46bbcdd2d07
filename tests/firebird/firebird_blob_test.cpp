// Reading a BLOB whole: one that the recordset's int size cannot count is
// refused, never cut short nor written in front of its buffer.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/firebird/firebird_probe.h"
#include "tests/firebird/firebird_test_support.h"

namespace {

class FirebirdBlobSizeTest : public FirebirdTest {
 protected:
  void SetUp() override {
    FirebirdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("create table t (id integer, b blob)");
  }
};

// Symptom: the running total was an int; past 2 GiB the next piece was
// written in front of the buffer. The limit is the same rule for a BLOB of
// 3000 bytes asked for at most 2999, 3000 or more.
TEST_F(FirebirdBlobSizeTest, ABlobLargerThanCanBeReturnedIsRefused) {
  std::string data(3000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  CString error;
  ASSERT_TRUE(m_db.ExecuteWithBlob("insert into t values (1, ?)", data.data(), 3000, error)) << error.GetString();
  const struct {
    size_t maxBytes;
    bool read;
    int size;
  } cases[] = {{2999, false, 0}, {1024, false, 0}, {3000, true, 3001}, {3001, true, 3001}, {size_t(-1), true, 3001}};
  for (const auto& c : cases) {
    BlobRead result;
    std::string why;
    ASSERT_TRUE(ReadWholeBlob(Address(), "SYSDBA", m_server.password, "select b from t where id = 1", c.maxBytes,
                              &result, &why))
        << why;
    EXPECT_EQ(c.read, result.read) << c.maxBytes;
    EXPECT_EQ(c.size, result.size) << c.maxBytes;
    if (c.read) {
      EXPECT_TRUE(result.bytes == data + std::string(1, '\0')) << c.maxBytes;
    }
  }
}

}  // namespace
