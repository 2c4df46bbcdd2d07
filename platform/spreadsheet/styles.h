// CCellStyles: the fonts and cell formats of a workbook, and the styles part
// (xl/styles.xml) that holds them. A cell format is a number format kind (text,
// date, a number with so many decimals) in a font; format 0 is text in the
// default font (Calibri 11), which a cell needs no "s" attribute for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spreadsheet {

enum class UnderlineStyle : uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

struct FontStyle {
  std::string name;  // empty: the workbook's default font
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;
  UnderlineStyle underline = UnderlineStyle::None;
  bool hasColor = false;
  uint32_t color = 0;  // 0xRRGGBB
  long size = 0;       // 0: default size
  bool operator==(const FontStyle& o) const;
};

// Number format kinds: text (General), a date (dd.mm.yyyy), or a number
// shown with kFormatNumber0 + n, n decimals.
const int kFormatText = 0;
const int kFormatDate = 1;
const int kFormatNumber0 = 2;

class CCellStyles {
 public:
  CCellStyles();

  // The index of the font, added when new; 0 is the default font.
  int FontIndex(const FontStyle& font);
  const FontStyle& Font(int index) const { return m_fonts[static_cast<size_t>(index)]; }
  // The cell format's index (the "s" of a cell), added when new.
  uint32_t FormatIndex(int kind, int font);

  // The styles part, whole.
  std::string Part() const;

 private:
  struct Format {
    int kind;
    int font;
  };
  std::vector<FontStyle> m_fonts;      // [0] is the default font
  std::vector<Format> m_formats;       // [0] is text in the default font
  std::vector<uint32_t> m_formatIndex;  // [font * kKinds + kind] + 1, 0 until used
};

}  // namespace spreadsheet
