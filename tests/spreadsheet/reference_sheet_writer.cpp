// libxlsxwriter as the workbook writer was used before the streaming one:
// the reference that the tests compare the server's workbooks with.
#include "tests/spreadsheet/reference_sheet_writer.h"

#include <locale.h>
#include <stdio.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include <xlsxwriter.h>

#include "platform/spreadsheet/cell_value.h"
#include "platform/spreadsheet/utf8_text.h"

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

const int kPropertyCount = 7;

}  // namespace

HRESULT CReferenceSheetWriter::Create() {
  Discard();
  m_open = true;
  return S_OK;
}

void CReferenceSheetWriter::Discard() {
  m_open = false;
  m_cells.clear();
  m_edits.clear();
  m_columnWidths.clear();
}

HRESULT CReferenceSheetWriter::WriteText(uint32_t row, uint32_t column, const char16_t* text, size_t length) {
  if (!m_open) return E_UNEXPECTED;
  if (row >= kSheetRows || column >= kSheetColumns) return DISP_E_BADINDEX;
  if (length > kMaxCellTextLength) return DISP_E_OVERFLOW;
  Value value;
  if (length > 0) {
    CellValue typed = ClassifyCellText(text, length);
    switch (typed.kind) {
      case CellValueKind::Number:
        value.kind = Kind::Number;
        value.number = typed.number;
        value.decimals = typed.decimals;
        break;
      case CellValueKind::Date:
        value.kind = Kind::Date;
        value.year = typed.year;
        value.month = typed.month;
        value.day = typed.day;
        break;
      default:
        value.kind = Kind::Text;
        CellTextUtf8(text, length, &value.text);
        break;
    }
  }
  m_cells[{row, column}] = value;
  return S_OK;
}

HRESULT CReferenceSheetWriter::SetFont(const CellRect& rect, const FontEdit& edit) {
  if (!m_open) return E_UNEXPECTED;
  m_edits.push_back(FontRangeEdit{rect, edit});
  return S_OK;
}

HRESULT CReferenceSheetWriter::SetColumnWidth(uint32_t firstColumn, uint32_t lastColumn, long width) {
  if (!m_open) return E_UNEXPECTED;
  if (lastColumn >= kSheetColumns || firstColumn > lastColumn) return DISP_E_BADINDEX;
  for (uint32_t c = firstColumn; c <= lastColumn; ++c) m_columnWidths[c] = width;
  return S_OK;
}

// The cell's format: its number format, and each font property as the last
// setting of that property covering the cell gives it. Null for a text in
// the default font, which needs no format. Formats are shared between cells
// that ask for the same.
lxw_format* CReferenceSheetWriter::FormatOf(lxw_workbook* workbook, uint32_t row, uint32_t column,
                                            const Value& value, std::map<std::string, lxw_format*>* formats) const {
  const FontEdit* last[kPropertyCount] = {};
  for (auto e = m_edits.rbegin(); e != m_edits.rend(); ++e) {
    int p = static_cast<int>(e->edit.property);
    if (!last[p] && e->rect.Contains(row, column)) last[p] = &e->edit;
  }
  std::string numberFormat;
  if (value.kind == Kind::Date) numberFormat = "dd.mm.yyyy";  // not the built-in one, which follows the locale
  if (value.kind == Kind::Number) numberFormat = DecimalsFormat(value.decimals);
  std::string key = numberFormat;
  bool anyFont = false;
  for (int p = 0; p < kPropertyCount; ++p) {
    key += '\x1f';
    if (!last[p]) continue;
    anyFont = true;
    key += last[p]->property == FontProperty::Name ? last[p]->name : std::to_string(last[p]->number);
  }
  if (numberFormat.empty() && !anyFont) return nullptr;
  lxw_format*& format = (*formats)[key];
  if (format) return format;
  format = workbook_add_format(workbook);
  if (!format) return nullptr;
  if (!numberFormat.empty()) format_set_num_format(format, numberFormat.c_str());
  for (int p = 0; p < kPropertyCount; ++p) {
    const FontEdit* e = last[p];
    if (!e) continue;
    switch (e->property) {
      case FontProperty::Name: format_set_font_name(format, e->name.c_str()); break;
      case FontProperty::Bold:
        if (e->number) format_set_bold(format);
        break;
      case FontProperty::Italic:
        if (e->number) format_set_italic(format);
        break;
      case FontProperty::Strikethrough:
        if (e->number) format_set_font_strikeout(format);
        break;
      case FontProperty::Underline:
        if (LxwUnderline(e->number) != LXW_UNDERLINE_NONE) format_set_underline(format, LxwUnderline(e->number));
        break;
      case FontProperty::Color:
        // libxlsxwriter takes 0 for "no color": black is its own constant.
        format_set_font_color(format, e->number == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK)
                                                     : static_cast<lxw_color_t>(e->number));
        break;
      case FontProperty::Size: format_set_font_size(format, static_cast<double>(e->number)); break;
    }
  }
  return format;
}

HRESULT CReferenceSheetWriter::SaveAs(const std::string& path) {
  if (!m_open) return E_UNEXPECTED;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);

  // libxlsxwriter writes a file by its name: a temporary one beside the
  // target, renamed over it at the end. It keeps its own temporary part
  // files in the same folder, so a full disk there shows while writing.
  std::string temp = folder + "/.~reference-XXXXXX";
  int fd = mkstemp(&temp[0]);
  if (fd < 0) return E_FAIL;
  close(fd);
  lxw_workbook_options options = {};
  options.tmpdir = const_cast<char*>(folder.c_str());
  lxw_workbook* workbook = workbook_new_opt(temp.c_str(), &options);
  lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook, nullptr) : nullptr;
  if (!sheet) {
    if (workbook) lxw_workbook_free(workbook);
    unlink(temp.c_str());
    return E_OUTOFMEMORY;
  }
  bool ok = true;
  for (const auto& width : m_columnWidths) {
    lxw_col_t c = static_cast<lxw_col_t>(width.first);
    ok = ok && worksheet_set_column(sheet, c, c, static_cast<double>(width.second), nullptr) == LXW_NO_ERROR;
  }
  std::map<std::string, lxw_format*> formats;
  for (const auto& cell : m_cells) {
    uint32_t row = cell.first.first;
    lxw_col_t col = static_cast<lxw_col_t>(cell.first.second);
    const Value& v = cell.second;
    lxw_format* format = FormatOf(workbook, row, cell.first.second, v, &formats);
    lxw_error error = LXW_NO_ERROR;
    switch (v.kind) {
      case Kind::Blank:
        // A blank in the default font is no cell at all.
        if (format) error = worksheet_write_blank(sheet, row, col, format);
        break;
      case Kind::Number: error = worksheet_write_number(sheet, row, col, v.number, format); break;
      case Kind::Date: {
        lxw_datetime date = {v.year, v.month, v.day, 0, 0, 0};
        error = worksheet_write_datetime(sheet, row, col, &date, format);
        break;
      }
      case Kind::Text: error = worksheet_write_string(sheet, row, col, v.text.c_str(), format); break;
    }
    ok = ok && error == LXW_NO_ERROR;
  }
  lxw_error error;
  {
    CThreadCLocale cLocale;
    error = workbook_close(workbook);  // writes and frees the workbook
  }
  Discard();
  if (ok && error == LXW_NO_ERROR && rename(temp.c_str(), path.c_str()) == 0) return S_OK;
  unlink(temp.c_str());
  return E_FAIL;
}
