/*
 * Numbers the distinct fonts and cell formats as cells ask for them and writes both lists out as
 * XML. A caller first turns a FontStyle into an index with FontIndex, then passes that index with
 * a number format kind to FormatIndex. Both lists only grow, so an index once given stays valid.
 * Part writes them in that same order, because the XML refers to fonts and cell formats by
 * position.
 */
#include "platform/spreadsheet/styles.h"

#include <cstdio>

#include "platform/spreadsheet/cell_value.h"

namespace spreadsheet {

namespace {

// Kinds run from 0 to kFormatNumber0 + kMaxCellDecimals; this count is also the length of one
// font's stretch of m_formatIndex.
const int kKinds = kFormatNumber0 + kMaxCellDecimals + 1;
// Number formats of our own are numbered from here on; the ones below are
// built in to every reader.
const int kFirstCustomNumberFormat = 164;
const char kDefaultFontName[] = "Calibri";
const long kDefaultFontSize = 11;

// Kind 4 is kFormatNumber0 + 2 and gives "0.00"; kind 2 gives "0" with no point. The codes hold
// only letters, digits and points, so they go into the attribute unescaped.
std::string NumberFormatCode(int kind) {
  if (kind == kFormatDate) return "dd.mm.yyyy";
  std::string code = "0";
  int decimals = kind - kFormatNumber0;
  if (decimals > 0) code += '.' + std::string(static_cast<size_t>(decimals), '0');
  return code;
}

void AppendAttributeText(std::string* out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

// Single gets no attribute, since a bare <u/> already means a single underline. None never gets
// here: AppendFont leaves the element out.
const char* UnderlineValue(UnderlineStyle style) {
  switch (style) {
    case UnderlineStyle::Double: return " val=\"double\"";
    case UnderlineStyle::SingleAccounting: return " val=\"singleAccounting\"";
    case UnderlineStyle::DoubleAccounting: return " val=\"doubleAccounting\"";
    default: return "";
  }
}

void AppendFont(std::string* out, const FontStyle& font) {
  *out += "<font>";
  if (font.bold) *out += "<b/>";
  if (font.italic) *out += "<i/>";
  if (font.strikethrough) *out += "<strike/>";
  if (font.underline != UnderlineStyle::None) *out += std::string("<u") + UnderlineValue(font.underline) + "/>";
  *out += "<sz val=\"" + std::to_string(font.size > 0 ? font.size : kDefaultFontSize) + "\"/>";
  if (font.hasColor) {
    char color[16];
    // The leading FF is the alpha byte, opaque. The mask keeps the rest to six digits: 0x1A
    // becomes FF00001A.
    std::snprintf(color, sizeof color, "FF%06X", static_cast<unsigned>(font.color & 0xFFFFFF));
    *out += std::string("<color rgb=\"") + color + "\"/>";
  } else {
    *out += "<color theme=\"1\"/>";
  }
  std::string name = font.name.empty() ? kDefaultFontName : font.name;
  *out += "<name val=\"";
  AppendAttributeText(out, name);
  *out += "\"/><family val=\"2\"/>";
  // The theme's minor font is Calibri: only that name may point to it.
  if (name == kDefaultFontName) *out += "<scheme val=\"minor\"/>";
  *out += "</font>";
}

}  // namespace

// FontIndex merges fonts that compare equal, so a field added to FontStyle must be compared here
// too, or cells would lose that difference. The color counts even when hasColor is false.
bool FontStyle::operator==(const FontStyle& o) const {
  return name == o.name && bold == o.bold && italic == o.italic && strikethrough == o.strikethrough &&
         underline == o.underline && hasColor == o.hasColor && color == o.color && size == o.size;
}

CCellStyles::CCellStyles() {
  m_fonts.push_back(FontStyle());
  m_formats.push_back(Format{kFormatText, 0});
  // One font so far, hence one stretch of kKinds entries. Entries hold the index plus one, so the
  // 1 below stands for format 0.
  m_formatIndex.assign(kKinds, 0);
  m_formatIndex[kFormatText] = 1;
}

// If push_back throws after the resize, the extra stretch just stays unused and the next call
// resizes to the same length.
int CCellStyles::FontIndex(const FontStyle& font) {
  for (size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i] == font) return static_cast<int>(i);
  // The formats' room first: a font without it would be read past the end.
  m_formatIndex.resize((m_fonts.size() + 1) * kKinds, 0);
  m_fonts.push_back(font);
  return static_cast<int>(m_fonts.size() - 1);
}

uint32_t CCellStyles::FormatIndex(int kind, int font) {
  // The font must come from FontIndex and the kind lie below kKinds, as nothing checks the
  // position. With font 1 and kFormatDate it is kKinds + 1.
  size_t at = static_cast<size_t>(font) * kKinds + static_cast<size_t>(kind);
  uint32_t& index = m_formatIndex[at];
  if (index == 0) {
    m_formats.push_back(Format{kind, font});
    // The size after the push is the new index plus one, the form the table stores. Had push_back
    // thrown, the entry would still be 0 and the format would count as new next time.
    index = static_cast<uint32_t>(m_formats.size());
  }
  return index - 1;
}

std::string CCellStyles::Part() const {
  // Number formats in the order the cell formats first use them.
  std::vector<int> numberFormatId(kKinds, 0);
  std::string numFmts;
  int nextId = kFirstCustomNumberFormat, customCount = 0;
  for (const Format& f : m_formats) {
    // A kind used with several fonts gets one number format. For text, date, two decimals and date
    // in bold, the date gets 164, two decimals 165, and the last format reuses 164.
    if (f.kind == kFormatText || numberFormatId[static_cast<size_t>(f.kind)] != 0) continue;
    numberFormatId[static_cast<size_t>(f.kind)] = nextId;
    numFmts += "<numFmt numFmtId=\"" + std::to_string(nextId) + "\" formatCode=\"" + NumberFormatCode(f.kind) + "\"/>";
    ++nextId;
    ++customCount;
  }

  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (customCount > 0) out += "<numFmts count=\"" + std::to_string(customCount) + "\">" + numFmts + "</numFmts>";
  out += "<fonts count=\"" + std::to_string(m_fonts.size()) + "\">";
  for (const FontStyle& font : m_fonts) AppendFont(&out, font);
  // The first two fills are reserved by spreadsheet programs for none and gray125, so both are
  // written although cells only use fill 0.
  out +=
      "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
      "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/></cellStyleXfs>";
  out += "<cellXfs count=\"" + std::to_string(m_formats.size()) + "\">";
  for (const Format& f : m_formats) {
    int numFmtId = f.kind == kFormatText ? 0 : numberFormatId[static_cast<size_t>(f.kind)];
    out += "<xf numFmtId=\"" + std::to_string(numFmtId) + "\" fontId=\"" + std::to_string(f.font) +
           "\" fillId=\"0\" borderId=\"0\" xfId=\"0\"";
    if (numFmtId != 0) out += " applyNumberFormat=\"1\"";
    if (f.font != 0) out += " applyFont=\"1\"";
    out += "/>";
  }
  out +=
      "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
      "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
      "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";
  return out;
}

}  // namespace spreadsheet
