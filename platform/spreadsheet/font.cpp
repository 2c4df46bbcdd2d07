/*
 * Turns a put on one of a font's members into a single change for the cells of a rectangle.
 * InvokeMember first asks the workbook whether it is still open, then takes the value out of the
 * call, lets ReadEdit check and convert it into a FontEdit, and passes that to the workbook's
 * writer. A value that fails a check ends the call before the writer is reached. The object stores
 * no font settings, just the workbook and the rectangle.
 */
#include "platform/spreadsheet/font.h"

#include "platform/spreadsheet/dispids.h"
#include "platform/spreadsheet/utf8_text.h"
#include "platform/spreadsheet/workbook.h"

namespace spreadsheet {

namespace {

const DispatchMember kMembers[] = {
    {u"Name", DISPID_XL_NAME},
    {u"Bold", DISPID_XL_BOLD},
    {u"Italic", DISPID_XL_ITALIC},
    {u"Underline", DISPID_XL_UNDERLINE},
    {u"Strikethrough", DISPID_XL_STRIKETHROUGH},
    {u"Color", DISPID_XL_COLOR},
    {u"Size", DISPID_XL_SIZE},
};

const UINT kMaxFontNameLength = 31;
const LONG kMaxFontSize = 409;

// The underline constants of the automation interface.
const LONG kUnderlineNone = -4142;
const LONG kUnderlineSingle = 2;
const LONG kUnderlineDouble = -4119;
const LONG kUnderlineSingleAccounting = 4;
const LONG kUnderlineDoubleAccounting = 5;

// Leaves the style unset for an unlisted number, so callers must look at the result first.
HRESULT UnderlineOf(LONG value, long* style) {
  UnderlineStyle s;
  switch (value) {
    case kUnderlineNone:
    case 0:  // False
      s = UnderlineStyle::None;
      break;
    case kUnderlineSingle:
    case -1:  // True
      s = UnderlineStyle::Single;
      break;
    case kUnderlineDouble: s = UnderlineStyle::Double; break;
    case kUnderlineSingleAccounting: s = UnderlineStyle::SingleAccounting; break;
    case kUnderlineDoubleAccounting: s = UnderlineStyle::DoubleAccounting; break;
    default: return XL_E_OBJECT_DEFINED;
  }
  *style = static_cast<long>(s);
  return S_OK;
}

// Fills either the name or the number of the edit, and the property that tells which one counts.
// After a failure the edit may be half filled, as with an underline whose property is set before
// its value is checked, so it must be dropped.
HRESULT ReadEdit(DISPID id, const VARIANT& value, FontEdit* edit) {
  HRESULT hr;
  LONG number = 0;
  bool flag = false;
  switch (id) {
    case DISPID_XL_NAME: {
      BSTR name;
      if (FAILED(hr = ArgToText(value, &name))) return hr;
      UINT length = SysStringLen(name);
      // The length counts UTF-16 units, so a character stored as a surrogate pair uses two of the
      // 31.
      if (length == 0 || length > kMaxFontNameLength) return XL_E_OBJECT_DEFINED;
      // The name goes into the styles part as an attribute: a character
      // that XML cannot carry there would leave a file that does not open.
      for (UINT i = 0; i < length; ++i) {
        char16_t c = name[i];
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) return XL_E_OBJECT_DEFINED;
        // The bound on i + 1 comes before the read of the next unit. A high half at the end of the
        // name, or one without its low half, falls to the next branch and is refused.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
          ++i;  // a surrogate pair
        } else if (c >= 0xD800 && c <= 0xDFFF) {
          return XL_E_OBJECT_DEFINED;
        }
      }
      edit->name = Utf8FromUtf16(name, length);
      edit->property = FontProperty::Name;
      return S_OK;
    }
    case DISPID_XL_BOLD:
    case DISPID_XL_ITALIC:
    case DISPID_XL_STRIKETHROUGH:
      if (FAILED(hr = ArgToBool(value, &flag))) return hr;
      edit->number = flag ? 1 : 0;
      edit->property = id == DISPID_XL_BOLD     ? FontProperty::Bold
                       : id == DISPID_XL_ITALIC ? FontProperty::Italic
                                                : FontProperty::Strikethrough;
      return S_OK;
    case DISPID_XL_UNDERLINE:
      if (FAILED(hr = ArgToLong(value, &number))) return hr;
      edit->property = FontProperty::Underline;
      return UnderlineOf(number, &edit->number);
    case DISPID_XL_COLOR: {
      if (FAILED(hr = ArgToLong(value, &number))) return hr;
      if (number < 0 || number > 0xFFFFFF) return XL_E_OBJECT_DEFINED;
      // 0xBBGGRR from the caller, 0xRRGGBB in the file.
      unsigned long bgr = static_cast<unsigned long>(number);
      // The outer bytes swap and green stays: 0x332211 gives 0x110000, 0x2200 and 0x33, together
      // 0x112233.
      edit->number = static_cast<long>(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
      edit->property = FontProperty::Color;
      return S_OK;
    }
    case DISPID_XL_SIZE:
      if (FAILED(hr = ArgToLong(value, &number))) return hr;
      if (number < 1 || number > kMaxFontSize) return XL_E_OBJECT_DEFINED;
      edit->number = number;
      edit->property = FontProperty::Size;
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

}  // namespace

CFont::CFont(CWorkbook* workbook, const CellRect& rect)
    : CDispatchObject(kMembers, sizeof(kMembers) / sizeof(kMembers[0])), m_workbook(workbook), m_rect(rect) {
  // Keeps the workbook object in memory while the font exists, even if the workbook has been
  // closed meanwhile; the destructor gives the reference back.
  m_workbook->AddRef();
}

CFont::~CFont() { m_workbook->Release(); }

HRESULT CFont::InvokeMember(DISPID id, WORD flags, const DISPPARAMS& params, VARIANT* /*result*/) {
  HRESULT hr = m_workbook->CheckOpen();
  if (FAILED(hr)) return hr;
  const VARIANT* value;
  if (FAILED(hr = GetPutValue(flags, params, &value))) return hr;
  FontEdit edit;
  if (FAILED(hr = ReadEdit(id, *value, &edit))) return hr;
  return m_workbook->Writer().SetFont(m_rect, edit);
}

}  // namespace spreadsheet
