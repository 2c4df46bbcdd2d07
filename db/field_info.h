// One column of a table, as GetTableFields reports it.
#pragma once

#include "platform/win32/collections.h"
#include "platform/win32/cstring.h"

// Field-type codes of CFieldInfo::m_nType.
enum FieldTypeCode {
  FIELD_TYPE_OTHER = 0,  // dates, numerics and anything not listed
  FIELD_TYPE_INTEGER = 1,
  FIELD_TYPE_FLOAT = 2,
  FIELD_TYPE_CHARACTER = 3,
  FIELD_TYPE_BINARY = 4,
};

class CFieldInfo {
 public:
  CString m_strName;
  int m_bPrimaryKey = 0;  // nonzero: part of the table's primary key
  int m_nType = FIELD_TYPE_OTHER;
  int m_bNotNull = 0;  // nonzero: declared NOT NULL
  int m_nLength = 0;   // declared length of a character column, where known
};

typedef CArray<CFieldInfo, const CFieldInfo&> CFieldInfoArray;
