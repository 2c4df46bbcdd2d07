/*
 * Turns a cell or range address into a zero-based rectangle. ParseCell reads one cell and moves
 * the index past it; ParseA1Range calls it once or twice and requires the text to be used up. The
 * caller's rectangle is written only on success.
 */
#include "platform/spreadsheet/a1_address.h"

#include <utility>

namespace spreadsheet {

namespace {

// One cell reference at s[*i]; stops at the end or at ':'.
bool ParseCell(const char16_t* s, size_t n, size_t* i, uint32_t* row, uint32_t* column) {
  size_t k = *i;
  if (k < n && s[k] == u'$') ++k;
  uint64_t col = 0;
  int letters = 0;
  for (; k < n; ++k) {
    char16_t c = s[k];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c < u'A' || c > u'Z') break;
    if (++letters > 3) return false;
    // Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, stored as column 27.
    col = col * 26 + static_cast<uint64_t>(c - u'A' + 1);
  }
  if (letters == 0) return false;
  if (k < n && s[k] == u'$') ++k;
  if (k >= n || s[k] < u'1' || s[k] > u'9') return false;  // no row 0, no leading zero
  uint64_t r = 0;
  int digits = 0;
  for (; k < n && s[k] >= u'0' && s[k] <= u'9'; ++k) {
    if (++digits > 7) return false;
    r = r * 10 + static_cast<uint64_t>(s[k] - u'0');
  }
  // The length limits alone let through "XFE" (16385) and row 9999999.
  if (col > kSheetColumns || r > kSheetRows) return false;
  *row = static_cast<uint32_t>(r - 1);
  *column = static_cast<uint32_t>(col - 1);
  *i = k;
  return true;
}

}  // namespace

BOOL ParseA1Range(const char16_t* text, size_t length, CellRect* rect) {
  if (!text || !rect) return FALSE;
  size_t i = 0;
  CellRect r;
  if (!ParseCell(text, length, &i, &r.firstRow, &r.firstColumn)) return FALSE;
  r.lastRow = r.firstRow;
  r.lastColumn = r.firstColumn;
  if (i < length) {
    if (text[i] != u':') return FALSE;
    ++i;
    if (!ParseCell(text, length, &i, &r.lastRow, &r.lastColumn) || i != length) return FALSE;
    // Rows and columns are ordered separately: "B1:A3" swaps only its columns and becomes A1:B3.
    if (r.lastRow < r.firstRow) std::swap(r.lastRow, r.firstRow);
    if (r.lastColumn < r.firstColumn) std::swap(r.lastColumn, r.firstColumn);
  }
  *rect = r;
  return TRUE;
}

}  // namespace spreadsheet
