// libxlsxwriter as the workbook writer was used before the streaming one:
// the reference that the tests compare the server's workbooks with.
#include "tests/spreadsheet/reference_sheet_writer.h"

#include <locale.h>
#include <stdio.h>
#include <unistd.h>

#include <clocale>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <xlsxwriter.h>

#include "platform/spreadsheet/cell_value.h"
#include "platform/spreadsheet/utf8_text.h"
#include "platform/win32/lasterror.h"

using namespace spreadsheet;

namespace {

// Numbers in the file must not depend on the process locale: libxlsxwriter
// prints them with printf. The C locale holds for this thread only, for as
// long as the object lives.
class CThreadCLocale {
 public:
  CThreadCLocale() {
    m_c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (m_c) m_previous = uselocale(m_c);
  }
  ~CThreadCLocale() {
    if (m_c) {
      uselocale(m_previous);
      freelocale(m_c);
    }
  }

 private:
  locale_t m_c = static_cast<locale_t>(0);
  locale_t m_previous = static_cast<locale_t>(0);
};

// libxlsxwriter reports an error code; the reference needs no more.
HRESULT HResultFromWriter(lxw_error error, int /*err*/) { return error == LXW_NO_ERROR ? S_OK : E_FAIL; }

uint8_t LxwUnderline(long style) {
  switch (static_cast<UnderlineStyle>(style)) {
    case UnderlineStyle::Single: return LXW_UNDERLINE_SINGLE;
    case UnderlineStyle::Double: return LXW_UNDERLINE_DOUBLE;
    case UnderlineStyle::SingleAccounting: return LXW_UNDERLINE_SINGLE_ACCOUNTING;
    case UnderlineStyle::DoubleAccounting: return LXW_UNDERLINE_DOUBLE_ACCOUNTING;
    default: return LXW_UNDERLINE_NONE;
  }
}

std::string DecimalsFormat(int decimals) {
  std::string f = "0";
  if (decimals > 0) f += '.' + std::string(static_cast<size_t>(decimals), '0');
  return f;
}

}  // namespace

bool CReferenceSheetWriter::RefFontStyle::operator==(const RefFontStyle& o) const {
  return name == o.name && bold == o.bold && italic == o.italic && strikethrough == o.strikethrough &&
         underline == o.underline && hasColor == o.hasColor && color == o.color && size == o.size;
}

CReferenceSheetWriter::~CReferenceSheetWriter() { Discard(); }

void CReferenceSheetWriter::Reset() {
  m_workbook = nullptr;
  m_sheet = nullptr;
  m_styles.clear();
  m_edits.clear();
  m_formats.clear();
  m_formatKeys.clear();
  m_blankFormat = nullptr;
  m_columnWidths.clear();
}

HRESULT CReferenceSheetWriter::Create() {
  Discard();
  // libxlsxwriter wants the file name now; the real one is set by SaveAs.
  lxw_workbook* workbook = workbook_new("unsaved.xlsx");
  if (!workbook) return E_OUTOFMEMORY;
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* blank = workbook_add_format(workbook);
  if (!sheet || !blank) {
    lxw_workbook_free(workbook);
    return E_OUTOFMEMORY;
  }
  m_workbook = workbook;
  m_sheet = sheet;
  m_blankFormat = blank;
  m_styles.push_back(RefFontStyle());
  return S_OK;
}

void CReferenceSheetWriter::Discard() {
  if (m_workbook) lxw_workbook_free(m_workbook);
  Reset();
}

int CReferenceSheetWriter::StyleIndex(const RefFontStyle& style) {
  for (size_t i = 0; i < m_styles.size(); ++i)
    if (m_styles[i] == style) return static_cast<int>(i);
  m_styles.push_back(style);
  return static_cast<int>(m_styles.size() - 1);
}

void CReferenceSheetWriter::ApplyEdit(RefFontStyle* style, const FontEdit& edit) {
  switch (edit.property) {
    case FontProperty::Name: style->name = edit.name; break;
    case FontProperty::Bold: style->bold = edit.number != 0; break;
    case FontProperty::Italic: style->italic = edit.number != 0; break;
    case FontProperty::Strikethrough: style->strikethrough = edit.number != 0; break;
    case FontProperty::Underline: style->underline = LxwUnderline(edit.number); break;
    case FontProperty::Color:
      style->hasColor = true;
      style->color = static_cast<uint32_t>(edit.number);
      break;
    case FontProperty::Size: style->size = edit.number; break;
  }
}

int CReferenceSheetWriter::StyleAt(uint32_t row, uint32_t column) {
  if (m_edits.empty() || !m_editBounds.Contains(row, column)) return 0;
  RefFontStyle style;
  bool touched = false;
  for (const FontRangeEdit& e : m_edits) {
    if (e.rect.Contains(row, column)) {
      ApplyEdit(&style, e.edit);
      touched = true;
    }
  }
  return touched ? StyleIndex(style) : 0;
}

lxw_format* CReferenceSheetWriter::FormatFor(int kind, int style) {
  if (kind == kKindText && style == 0) return nullptr;
  size_t index = static_cast<size_t>(style) * kKinds + static_cast<size_t>(kind);
  if (index >= m_formats.size()) m_formats.resize((static_cast<size_t>(style) + 1) * kKinds, nullptr);
  lxw_format* format = m_formats[index];
  if (format) return format;
  format = workbook_add_format(m_workbook);
  if (!format) return nullptr;
  if (kind == kKindDate) {
    // An explicit format: the built-in date format would follow the
    // reader's locale.
    format_set_num_format(format, "dd.mm.yyyy");
  } else if (kind >= kKindNumber) {
    format_set_num_format(format, DecimalsFormat(kind - kKindNumber).c_str());
  }
  const RefFontStyle& s = m_styles[static_cast<size_t>(style)];
  if (!s.name.empty()) format_set_font_name(format, s.name.c_str());
  if (s.bold) format_set_bold(format);
  if (s.italic) format_set_italic(format);
  if (s.strikethrough) format_set_font_strikeout(format);
  if (s.underline != LXW_UNDERLINE_NONE) format_set_underline(format, s.underline);
  if (s.hasColor) format_set_font_color(format, s.color == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(s.color));
  if (s.size > 0) format_set_font_size(format, static_cast<double>(s.size));
  m_formats[index] = format;
  m_formatKeys[format] = FormatKey{kind, style};
  return format;
}

CReferenceSheetWriter::FormatKey CReferenceSheetWriter::KeyOf(lxw_format* format) const {
  if (!format || format == m_blankFormat) return FormatKey{kKindText, 0};
  auto it = m_formatKeys.find(format);
  return it == m_formatKeys.end() ? FormatKey{kKindText, 0} : it->second;
}

HRESULT CReferenceSheetWriter::EmptyCell(uint32_t row, uint32_t column, int style) {
  // libxlsxwriter ignores an empty string and a blank without a format, so
  // a cell that holds a value is overwritten with a formatted blank.
  lxw_row* r = lxw_worksheet_find_row(m_sheet, row);
  lxw_cell* cell = r ? lxw_worksheet_find_cell_in_row(r, static_cast<lxw_col_t>(column)) : nullptr;
  if (!cell && style == 0) return S_OK;
  lxw_format* format = style == 0 ? m_blankFormat : FormatFor(kKindText, style);
  if (!format) return E_OUTOFMEMORY;
  return HResultFromWriter(worksheet_write_blank(m_sheet, row, static_cast<lxw_col_t>(column), format), 0);
}

HRESULT CReferenceSheetWriter::WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length) {
  if (!m_workbook) return E_UNEXPECTED;
  if (row >= kSheetRows || column >= kSheetColumns) return DISP_E_BADINDEX;
  if (length > kMaxCellTextLength) return DISP_E_OVERFLOW;
  int style = StyleAt(row, column);
  if (length == 0) return EmptyCell(row, column, style);

  CellValue value = ClassifyCellText(text, length);
  lxw_col_t col = static_cast<lxw_col_t>(column);
  lxw_error error;
  switch (value.kind) {
    case CellValueKind::Number: {
      lxw_format* format = FormatFor(kKindNumber + value.decimals, style);
      if (!format) return E_OUTOFMEMORY;
      error = worksheet_write_number(m_sheet, row, col, value.number, format);
      break;
    }
    case CellValueKind::Date: {
      lxw_format* format = FormatFor(kKindDate, style);
      if (!format) return E_OUTOFMEMORY;
      lxw_datetime date = {value.year, value.month, value.day, 0, 0, 0};
      error = worksheet_write_datetime(m_sheet, row, col, &date, format);
      break;
    }
    default: {
      lxw_format* format = FormatFor(kKindText, style);
      if (style != 0 && !format) return E_OUTOFMEMORY;
      CellTextUtf8(text, length, &m_utf8);
      error = worksheet_write_string(m_sheet, row, col, m_utf8.c_str(), format);
      break;
    }
  }
  return HResultFromWriter(error, 0);
}

HRESULT CReferenceSheetWriter::SetFont(const CellRect& rect, const FontEdit& edit) {
  if (!m_workbook) return E_UNEXPECTED;
  if (m_edits.empty()) {
    m_editBounds = rect;
  } else {
    if (rect.firstRow < m_editBounds.firstRow) m_editBounds.firstRow = rect.firstRow;
    if (rect.firstColumn < m_editBounds.firstColumn) m_editBounds.firstColumn = rect.firstColumn;
    if (rect.lastRow > m_editBounds.lastRow) m_editBounds.lastRow = rect.lastRow;
    if (rect.lastColumn > m_editBounds.lastColumn) m_editBounds.lastColumn = rect.lastColumn;
  }
  m_edits.push_back(FontRangeEdit{rect, edit});

  // Cells written already take the new format in place; only the used part
  // of the sheet is visited.
  if (m_sheet->dim_rowmax < m_sheet->dim_rowmin) return S_OK;  // nothing written yet
  uint32_t firstRow = rect.firstRow > m_sheet->dim_rowmin ? rect.firstRow : m_sheet->dim_rowmin;
  uint32_t lastRow = rect.lastRow < m_sheet->dim_rowmax ? rect.lastRow : m_sheet->dim_rowmax;
  uint32_t firstCol = rect.firstColumn > m_sheet->dim_colmin ? rect.firstColumn : m_sheet->dim_colmin;
  uint32_t lastCol = rect.lastColumn < m_sheet->dim_colmax ? rect.lastColumn : m_sheet->dim_colmax;
  for (uint32_t row = firstRow; row <= lastRow && firstCol <= lastCol; ++row) {
    lxw_row* r = lxw_worksheet_find_row(m_sheet, row);
    if (!r) continue;
    for (uint32_t column = firstCol; column <= lastCol; ++column) {
      lxw_cell* cell = lxw_worksheet_find_cell_in_row(r, static_cast<lxw_col_t>(column));
      if (!cell) continue;
      FormatKey key = KeyOf(cell->format);
      RefFontStyle style = m_styles[static_cast<size_t>(key.style)];
      ApplyEdit(&style, edit);
      int styleIndex = StyleIndex(style);
      lxw_format* format = FormatFor(key.kind, styleIndex);
      // A text in the default font has no format of its own.
      if (!format && (key.kind != kKindText || styleIndex != 0)) return E_OUTOFMEMORY;
      // Trap: libxlsxwriter has no call to change a written cell's format;
      // lxw_cell is part of its public header and the format is read only
      // when the workbook is written.
      cell->format = format ? format : m_blankFormat;
    }
  }
  return S_OK;
}

HRESULT CReferenceSheetWriter::SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width) {
  if (!m_workbook) return E_UNEXPECTED;
  if (lastColumn >= kSheetColumns || firstColumn > lastColumn) return DISP_E_BADINDEX;
  // Applied when the workbook is written: one width per column, however
  // often it was set.
  for (uint32_t c = firstColumn; c <= lastColumn; ++c) m_columnWidths[c] = width;
  return S_OK;
}

HRESULT CReferenceSheetWriter::SaveAs(const std::string& path) {
  if (!m_workbook) return E_UNEXPECTED;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

  for (const auto& width : m_columnWidths) {
    lxw_col_t c = static_cast<lxw_col_t>(width.first);
    lxw_error error = worksheet_set_column(m_sheet, c, c, static_cast<double>(width.second), nullptr);
    if (error != LXW_NO_ERROR) return HResultFromWriter(error, 0);
  }

  // libxlsxwriter writes a file by its name: a temporary one beside the
  // target, renamed over it at the end. It keeps its own temporary part
  // files in the same folder, so a full disk there shows while writing.
  std::string temp = folder + "/.~reference-XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return E_FAIL;
  close(fd);
  char* name = strdup(temp.c_str());
  char* tmpdir = strdup(folder.c_str());
  if (!name || !tmpdir) {
    unlink(temp.c_str());
    std::free(name);
    std::free(tmpdir);
    return E_OUTOFMEMORY;
  }
  // libxlsxwriter frees both with the workbook.
  std::free(m_workbook->filename);
  m_workbook->filename = name;
  std::free(m_workbook->options.tmpdir);
  m_workbook->options.tmpdir = tmpdir;

  lxw_error error;
  int err;
  {
    CThreadCLocale cLocale;
    errno = 0;
    error = workbook_close(m_workbook);  // writes and frees the workbook
    err = errno;
  }
  Reset();
  if (error == LXW_NO_ERROR && rename(temp.c_str(), path.c_str()) == 0) return S_OK;
  unlink(temp.c_str());
  return error != LXW_NO_ERROR ? HResultFromWriter(error, err) : E_FAIL;
}

