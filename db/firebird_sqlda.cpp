#include "db/firebird_sqlda.h"

#include <ibase.h>

#include <cstdlib>
#include <cstring>

#include "db/firebird_memory.h"
#include "db/firebird_values.h"

struct CFireBirdSqlda::Impl {
  XSQLDA* area = nullptr;
  // The variables' buffers are the caller's (LendBlobId).
  bool lent = false;
};

namespace {
bool IsNullable(const XSQLVAR& var) { return (var.sqltype & 1) != 0; }

// The coercion shared by result columns and parameters: VARCHAR becomes
// fixed-length text, VARCHAR and INTEGER lose their nullable bit (a result
// column takes it back, FurnishColumn), a BLOB is its 8-byte id. Returns the
// buffer length the type needs; text gets two zero bytes behind the value so
// that it is always terminated.
int CoerceType(XSQLVAR& var) {
  switch (BaseType(var)) {
    case SQL_VARYING:
      var.sqltype = SQL_TEXT;
      return var.sqllen + 2;
    case SQL_TEXT:
      return var.sqllen + 2;
    case SQL_LONG:
      var.sqltype = SQL_LONG;
      return 4;
    case SQL_BLOB:
      var.sqllen = sizeof(ISC_QUAD);
      return sizeof(ISC_QUAD);
    default:
      return var.sqllen;
  }
}

ISC_SCHAR* ZeroedBuffer(int length) {
  return static_cast<ISC_SCHAR*>(AllocateFirebirdMemory(static_cast<size_t>(length > 0 ? length : 1)));
}

ISC_SHORT* NewIndicator() { return static_cast<ISC_SHORT*>(AllocateFirebirdMemory(sizeof(ISC_SHORT))); }
}  // namespace

CFireBirdSqlda::CFireBirdSqlda() : m_impl(new Impl) {}

CFireBirdSqlda::~CFireBirdSqlda() { Free(); }

bool CFireBirdSqlda::Allocate(int count) {
  Free();
  XSQLDA* area = static_cast<XSQLDA*>(AllocateFirebirdMemory(XSQLDA_LENGTH(count > 0 ? count : 1)));
  if (!area) return false;
  area->version = SQLDA_VERSION1;
  area->sqln = static_cast<ISC_SHORT>(count);
  m_impl->area = area;
  return true;
}

void CFireBirdSqlda::Free() {
  XSQLDA* area = m_impl->area;
  if (!area) return;
  if (!m_impl->lent) {
    const int count = area->sqld < area->sqln ? area->sqld : area->sqln;
    for (int i = 0; i < count; ++i) {
      std::free(area->sqlvar[i].sqldata);
      std::free(area->sqlvar[i].sqlind);
    }
  }
  std::free(area);
  m_impl->area = nullptr;
  m_impl->lent = false;
}

bool CFireBirdSqlda::IsAllocated() const { return m_impl->area != nullptr; }

int CFireBirdSqlda::Count() const { return m_impl->area ? m_impl->area->sqld : 0; }

int CFireBirdSqlda::Room() const { return m_impl->area ? m_impl->area->sqln : 0; }

void* CFireBirdSqlda::Get() { return m_impl->area; }

void* CFireBirdSqlda::Var(int index) { return &m_impl->area->sqlvar[index]; }

// The buffers below are freed with the area, also after a failure half-way.
bool CFireBirdSqlda::FurnishColumn(int index) {
  XSQLVAR& var = m_impl->area->sqlvar[index];
  // A nullable result column keeps its nullable bit, and so its indicator:
  // without it a NULL date would read as 0, 01.01.1970, and a NULL VARCHAR
  // as an empty text that IsNull does not tell.
  const ISC_SHORT nullable = var.sqltype & 1;
  var.sqldata = ZeroedBuffer(CoerceType(var));
  var.sqltype = static_cast<ISC_SHORT>(var.sqltype | nullable);
  if (!var.sqldata) return false;
  if (IsNullable(var) && !(var.sqlind = NewIndicator())) return false;
  return true;
}

bool CFireBirdSqlda::FurnishParam(int index) {
  XSQLVAR& var = m_impl->area->sqlvar[index];
  int length = CoerceType(var);
  if (BaseType(var) != SQL_TEXT && !(var.sqldata = ZeroedBuffer(length))) return false;
  if (IsNullable(var) && !(var.sqlind = NewIndicator())) return false;
  return true;
}

bool CFireBirdSqlda::ReplaceParamBuffer(int index, int type, int length) {
  XSQLVAR& var = m_impl->area->sqlvar[index];
  ISC_SCHAR* buffer = ZeroedBuffer(length);
  if (!buffer) return false;
  if (var.sqlind) *var.sqlind = 0;
  std::free(var.sqldata);
  var.sqldata = buffer;
  var.sqltype = static_cast<ISC_SHORT>(type | (var.sqltype & 1));
  var.sqllen = static_cast<ISC_SHORT>(length);
  var.sqlscale = 0;
  var.sqlsubtype = 0;
  return true;
}

bool CFireBirdSqlda::ReplaceWithText(int index, const char* bytes, int size, bool isNull) {
  XSQLVAR& var = m_impl->area->sqlvar[index];
  // Both buffers first: without memory the parameter keeps its old value.
  ISC_SCHAR* buffer = ZeroedBuffer(size);
  if (buffer && !var.sqlind) var.sqlind = NewIndicator();
  if (!buffer || !var.sqlind) {
    std::free(buffer);
    return false;
  }
  const bool wasText = BaseType(var) == SQL_TEXT || BaseType(var) == SQL_VARYING;
  std::memcpy(buffer, bytes, static_cast<size_t>(size));
  std::free(var.sqldata);
  var.sqldata = buffer;
  var.sqllen = static_cast<ISC_SHORT>(size - 1);
  var.sqltype = SQL_TEXT + 1;
  var.sqlscale = 0;
  if (!wasText) var.sqlsubtype = 0;
  *var.sqlind = isNull ? -1 : 0;
  return true;
}

void CFireBirdSqlda::LendBlobId(void* id, short* indicator) {
  XSQLVAR& var = m_impl->area->sqlvar[0];
  var.sqltype = SQL_BLOB + 1;
  var.sqllen = sizeof(ISC_QUAD);
  var.sqldata = static_cast<ISC_SCHAR*>(id);
  var.sqlind = indicator;
  m_impl->lent = true;
}
