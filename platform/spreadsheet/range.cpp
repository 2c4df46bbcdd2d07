/*
 * Serves one script object that stands for a rectangle of cells. A call comes in through
 * InvokeMember, which first checks that the workbook is open and then hands texts and column
 * widths to the workbook's writer, or returns a font object for the same rectangle. The object
 * keeps no cell data, only its rectangle and a counted reference to the workbook. Its memory is
 * recycled through a small per-thread stack.
 */
#include "platform/spreadsheet/range.h"

#include <new>

#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/font.h"
#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

namespace {
const DispatchMember kMembers[] = {
    {u"Value", DISPID_XL_VALUE},
    {u"Font", DISPID_XL_FONT},
    {u"ColumnWidth", DISPID_XL_COLUMNWIDTH},
};
const LONG kMaxColumnWidth = 255;

// The blocks of the ranges this thread released last. A range released
// after the thread's list is gone (at thread exit) goes to the allocator.
struct RangeBlocks {
  static const int kKeep = 8;
  // A stack: only the first `count` entries are set, and the block released last is reused first.
  void* blocks[kKeep];
  int count = 0;
  bool alive = true;
  ~RangeBlocks() {
    while (count > 0) ::operator delete(blocks[--count]);
    alive = false;
  }
};
thread_local RangeBlocks t_rangeBlocks;

}  // namespace

void* CRange::operator new(size_t size) {
  RangeBlocks& kept = t_rangeBlocks;
  // Kept blocks all have the size of a CRange, so a request of another size, as from a derived
  // class, must go to the allocator.
  if (size == sizeof(CRange) && kept.alive && kept.count > 0) return kept.blocks[--kept.count];
  return ::operator new(size);
}

void CRange::operator delete(void* block, size_t size) {
  if (!block) return;
  RangeBlocks& kept = t_rangeBlocks;
  if (size == sizeof(CRange) && kept.alive && kept.count < RangeBlocks::kKeep) {
    kept.blocks[kept.count++] = block;
    return;
  }
  ::operator delete(block);
}

CRange::CRange(CWorkbook* workbook, const CellRect& rect)
    : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])), m_workbook(workbook), m_rect(rect) {
  m_workbook->AddRef();
}

CRange::~CRange() { m_workbook->Release(); }

HRESULT CRange::PutValue(const VARIANT& value) {
  BSTR text;
  HRESULT hr = ArgToText(value, &text);
  if (FAILED(hr)) return hr;
  // A length of 0 makes WriteText store a blank, or remove the cell when no font applies to it.
  size_t length = SysStringLen(text);
  CSheetWriter& writer = m_workbook->Writer();
  // Row by row, because WriteText writes out the rows above the one it is given and refuses them
  // afterwards; going column by column would fail at the second column of a range several rows
  // high.
  for (uint32_t row = m_rect.firstRow; row <= m_rect.lastRow; ++row) {
    for (uint32_t column = m_rect.firstColumn; column <= m_rect.lastColumn; ++column) {
      // The cells written before a failure stay written.
      if (FAILED(hr = writer.WriteText(row, column, text, length))) return hr;
    }
  }
  return S_OK;
}

HRESULT CRange::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* result) {
  HRESULT hr = m_workbook->CheckOpen();
  if (FAILED(hr)) return hr;
  const VARIANT* value;
  switch (id) {
    case DISPID_XL_VALUE:
      if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
      return PutValue(*value);
    case DISPID_XL_FONT:
      if (!IsGetOrMethod(flags)) return DISP_E_MEMBERNOTFOUND;
      if (FAILED(hr = CheckArgCount(params, 0, 0))) return hr;
      ReturnObject(result, new CFont(m_workbook, m_rect));
      return S_OK;
    case DISPID_XL_COLUMNWIDTH: {
      if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
      LONG width;
      if (FAILED(hr = ArgToLong(*value, &width))) return hr;
      // Checked here because SetColumnWidth checks the columns but not the width.
      if (width < 0 || width > kMaxColumnWidth) return XL_E_OBJECT_DEFINED;
      return m_workbook->Writer().SetColumnWidth(m_rect.firstColumn, m_rect.lastColumn, width);
    }
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace spreadsheet
