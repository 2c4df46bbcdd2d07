// The framework's growable arrays: CArray<TYPE, ARG_TYPE> and CStringArray.
// Indexes are zero-based; an index outside the array is a programming error
// and throws std::out_of_range (the framework asserts).
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/win32/cstring.h"
#include "platform/win32/types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  // An empty array gives -1, so a loop up to and including this bound does not run.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return m_items.empty(); }
  void SetSize(INT_PTR newSize) { m_items.resize(static_cast<size_t>(newSize)); }
  void RemoveAll() { m_items.clear(); }
  void RemoveAt(INT_PTR index, INT_PTR count = 1) {
    // Subtracting count avoids overflow in index + count. With 5 items, index 3 and count 3 throw
    // because 3 > 2; index 5 with count 0 is allowed and removes nothing.
    if (index < 0 || count < 0 || index > GetSize() - count) throw std::out_of_range("CArray::RemoveAt");
    auto first = m_items.begin() + index;
    m_items.erase(first, first + count);
  }

  INT_PTR Add(ARG_TYPE item) {
    m_items.push_back(item);
    return GetSize() - 1;
  }

  const TYPE& GetAt(INT_PTR index) const { return m_items.at(static_cast<size_t>(index)); }
  // A negative index becomes a huge size_t, so at() throws for it too. The reference is valid only
  // until the array grows or items are removed.
  TYPE& GetAt(INT_PTR index) { return m_items.at(static_cast<size_t>(index)); }
  TYPE& ElementAt(INT_PTR index) { return GetAt(index); }
  void SetAt(INT_PTR index, ARG_TYPE item) { GetAt(index) = item; }
  const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
  TYPE& operator[](INT_PTR index) { return GetAt(index); }

 private:
  std::vector<TYPE> m_items;
};

// Items are passed in as C strings and stored as CString objects.
class CStringArray : public CArray<CString, const char*> {};
