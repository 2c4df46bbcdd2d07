// CRange: a rectangle of cells. Members: "Value" (put: a text, stored in
// every cell of the range as a number, date or text), "Font" (the font of
// the range's cells), "ColumnWidth" (put: the width of every column the
// range touches, 0 to 255 characters).
#pragma once

#include "platform/com/dispatch_object.h"
#include "platform/spreadsheet/a1_address.h"

namespace spreadsheet {

class CWorkbook;

class CRange : public CDispatchObject {
 public:
  CRange(CWorkbook* workbook, const CellRect& rect);

  // A range is made for nearly every cell and released after a call or
  // two, so each thread keeps the memory of a few released ranges for the
  // next ones instead of going to the allocator every time.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

 protected:
  ~CRange() override;
  HRESULT InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) override;

 private:
  HRESULT PutValue(const VARIANT& value);

  CWorkbook* m_workbook;  // one reference
  CellRect m_rect;
};

}  // namespace spreadsheet
