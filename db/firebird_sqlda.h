// One descriptor area of a Firebird statement (an XSQLDA of the client
// library): the description of its result columns or of its input
// parameters, and the value buffers and NULL indicators behind each
// variable. The area owns its memory (from AllocateFirebirdMemory) and
// frees it with itself; the client's types stay in the .cpp, so callers
// that speak to the client cast Get() and Var() to XSQLDA and XSQLVAR.
//
// Every operation that needs memory answers false without it and leaves
// what it found as it was (buffers given half-way are freed with the area).
#pragma once

#include <memory>

class CFireBirdSqlda {
 public:
  CFireBirdSqlda();
  CFireBirdSqlda(const CFireBirdSqlda&) = delete;
  CFireBirdSqlda& operator=(const CFireBirdSqlda&) = delete;
  ~CFireBirdSqlda();

  // A new area with room for exactly `count` variables (at least one), every
  // pointer in it null, in place of the one held; false, holding none,
  // without memory.
  bool Allocate(int count);
  // Frees the area with the buffers of its variables (not lent ones).
  void Free();
  bool IsAllocated() const;
  // The variables the server described (sqld); 0 without an area.
  int Count() const;
  // The variables the area has room for (sqln); 0 without an area.
  int Room() const;
  // The area for the client's calls (an XSQLDA), null without one.
  void* Get();
  // Variable `index` (an XSQLVAR); the caller checks the index.
  void* Var(int index);

  // A result column's buffers: VARCHAR is fetched as fixed-length text with
  // two zero bytes behind it, a BLOB as its 8-byte id, and a nullable column
  // keeps its nullable bit and gets an indicator.
  bool FurnishColumn(int index);
  // A parameter's buffers after the same coercion (VARCHAR and INTEGER lose
  // their nullable bit); a text parameter gets its buffer when it is bound.
  bool FurnishParam(int index);
  // Gives a parameter a fresh zeroed buffer of a numeric type of our own,
  // scale 0, so that the server converts the value to the parameter's
  // declared type; the nullable bit and its indicator stay (set to not
  // NULL). Without memory the parameter stays as it was.
  bool ReplaceParamBuffer(int index, int type, int length);
  // Makes a parameter nullable text holding `size` bytes of `bytes`, the
  // last of which is a terminating zero byte that is not sent; NULL when
  // isNull. A number parameter's subtype becomes 0 (no character set).
  // Without memory the parameter keeps its old value.
  bool ReplaceWithText(int index, const char* bytes, int size, bool isNull);
  // Points the first variable at a BLOB id and an indicator of the caller's,
  // which must outlive the area's use; Free leaves them alone.
  void LendBlobId(void* id, short* indicator);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
