// Values a shop database can hold that no shop program means to write, each
// in a small SQLite shop exported by the real binary: texts at and past the
// length of a cell, control characters, NUL bytes, bytes that are not UTF-8,
// "=" in front, right-to-left and astral characters; numbers that are no
// figure (infinity, NaN), too large or too precise for a number cell,
// negative zero, odd decimal counts and NULL; dates at 0, before 1970, past
// 2038 and NULL. Each case states the cell the accountant gets (type, value,
// number format as openpyxl reads them) or the message that ends the run.
//
// What SQLite itself does with these values, which the cases rely on:
// - 9e999 is stored as a REAL infinity; -9e999 as minus infinity.
// - A NaN is never stored: 9e999-9e999 gives NULL, in a table and in a view.
// - -0.0 in a REAL column is stored as 0 and read back as +0.0; only a
//   view (computed at query time) hands a negative zero to the program.
// - char(0) and CAST(X'..' AS TEXT) keep a NUL inside a text; a blob X'..'
//   in a text column stays the bytes given, valid UTF-8 or not.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/common/temp_folder.h"
#include "tests/spreadsheet/workbook_reader.h"

namespace {

const char kNoData[] = "В указанный период в вашей базе данных не было информации для выгрузки в Excel";
const char kCellFailed[] = "Не удалось записать данные в таблицу Excel: ";
// The spreadsheet server refuses a text longer than a cell (DISP_E_OVERFLOW).
const char kTooLong[] =
    "Не удалось записать данные в таблицу Excel: Не удалось записать диапазон использованных ячеек Excel: "
    "Функция IDispatch::Invoke(\"Value\"=00000006) вернула ошибку 0x8002000a";

// `where`: the cell, its column and the row's document, as every cell
// failure names them.
std::string RefusedDate(const std::string& stored, const std::string& where) {
  return std::string(kCellFailed) + "дата " + stored +
         " (секунд от 01.01.1970 UTC) в базе данных не переводится в местную дату" + where;
}

std::string NotFinite(const std::string& what, const std::string& value, const std::string& where) {
  return std::string(kCellFailed) + what + " " + value + " не является конечным числом" + where;
}

// A text as read_workbook.py prints it: json.dumps with ensure_ascii=False.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Expected cells, as the reader prints them.
std::string Text(const std::string& text) { return "s " + Json(text) + " General Calibri/11"; }
std::string Number(const std::string& value, const std::string& format) {
  return "n " + value + " " + format + " Calibri/11";
}
std::string Date(const std::string& isoDate) { return "d \"" + isoDate + "\" dd.mm.yyyy Calibri/11"; }
// The cell is not written at all (an empty text).
const char kNoCell[] = "";

// `count` characters of `pattern` (UTF-8) repeated.
std::string Repeat(const std::string& pattern, size_t count) {
  std::vector<std::string> characters;
  for (unsigned char c : pattern) {
    if ((c & 0xC0) != 0x80) characters.emplace_back();
    characters.back() += static_cast<char>(c);
  }
  std::string out;
  for (size_t i = 0; i < count; ++i) out += characters[i % characters.size()];
  return out;
}

std::string Quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

enum class Report { Purchases, Sales, Expenses };

const char* CommandName(Report report) {
  switch (report) {
    case Report::Purchases: return "purchases";
    case Report::Sales: return "sales";
    default: return "expenses";
  }
}

// The shop of each report: one row in March 2024, which a case changes.
//
// Purchases: payment 100 of 250.00 RUB on 05.03.2024 for document "П-1" of
// supplier "ООО Ромашка": A2 date, B2 number, C2 supplier, D2 amount, E2
// currency, F2 id.
// Sales: sale line 501 of 5 "Мыло" (3 decimals) at 100.00 with VAT 10.00,
// sold 05.03.2024, paid 06.03.2024; one purchase lot of 2 at 60.00 from
// "П-7" of 27.02.2024. Row 2 is the linked row (2 units: C2 2.000, F2
// 200.00, H2 4.00, J2 to M2 the lot), row 3 the rest (3 units: F3 300.00).
// Expenses: expense 7, "Аренда", 5000.00 RUB on 05.03.2024: A2 date, B2
// name, C2 amount, D2 currency, E2 id.
std::vector<std::string> BaseRows(Report report) {
  const std::string currency = "INSERT INTO currencies (id, currency_code) VALUES (1, 'RUB')";
  switch (report) {
    case Report::Purchases:
      return {currency, "INSERT INTO suppliers (id, name) VALUES (3, 'ООО Ромашка')",
              "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
              "paid, is_deleted) VALUES (10, 1709000000, 'П-1', 3, 1, 1, 250, 250, 0)",
              "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (100, 10, 1709629200, 250, "
              "0)"};
    case Report::Sales:
      return {currency, "INSERT INTO goods (id, name, decimal_places) VALUES (5, 'Мыло', 3)",
              "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
              "paid, is_deleted) VALUES (50, 1709629200, 'Р-1', NULL, 1, -1, 500, 500, 0)",
              "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, "
              "is_deleted) VALUES (501, 50, 5, 100, 5, 0, 10, 0, 0)",
              "INSERT INTO payments (id, waybill_id, payment_date, cost, is_deleted) VALUES (200, 50, 1709715600, 500, "
              "0)",
              "INSERT INTO waybills (id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, "
              "paid, is_deleted) VALUES (60, 1709000000, 'П-7', NULL, 1, 1, 600, 600, 0)",
              "INSERT INTO waybill_items (id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, "
              "is_deleted) VALUES (601, 60, 5, 60, 10, 0, 0, 0, 0)",
              "INSERT INTO shipment_sales (id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, "
              "is_production_buy) VALUES (1, 501, 601, 2, 60, 0, 0)"};
    default:
      return {currency,
              "INSERT INTO expenses (id, expense_date, name, cost, currency_id, is_deleted, record_type, "
              "expense_type_id, payment_type) VALUES (7, 1709629200, 'Аренда', 5000, 1, 0, -1, 1, 1)"};
  }
}

struct ValueCase {
  ValueCase(std::string caseName, Report caseReport, std::vector<std::string> caseChanges,
            std::map<std::string, std::string> expectedCells, std::string expectedMessage = "")
      : name(std::move(caseName)),
        report(caseReport),
        changes(std::move(caseChanges)),
        cells(std::move(expectedCells)),
        message(std::move(expectedMessage)) {}

  std::string name;  // test name: letters, digits and "_"
  Report report;
  std::vector<std::string> changes;          // statements after the base rows
  std::map<std::string, std::string> cells;  // saved: cell -> expected (kNoCell: absent)
  std::string message;                       // not saved: the one line on stderr
  // Saved: a text as the workbook's XML spells it (openpyxl 3.0.9 shows
  // _xHHHH_ escapes as they stand, and drops "x005F_").
  std::string xml;
  std::string zone = "Europe/Moscow";
  std::string from = "2024-03-01";
  std::string to = "2024-03-31";
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

// ---------------------------------------------------------------------------
// Texts: each one goes into the supplier's name (purchases, C2), the good's
// name (sales, B2) and the expense's name (expenses, B2).

struct TextCase {
  std::string name;
  std::string value;     // SQL expression of the stored name
  std::string expected;  // the cell, or kNoCell
  std::string message;   // or the message
  std::string xml;
};

std::vector<TextCase> TextCases() {
  const std::string fits = Repeat("Счёт №1, ", 32767);  // 32,767 characters in 54,613 bytes
  const std::string astral = Repeat("😀", 16383) + "Я";  // 32,767 UTF-16 units
  // 32,767 characters, every fifth of them char(1) ("|" in the statement).
  const std::string controls = Repeat("Счёт|", 32767);
  std::string controlsAsRead = controls;
  for (size_t at = 0; (at = controlsAsRead.find('|', at)) != std::string::npos; at += 7)
    controlsAsRead.replace(at, 1, "_x0001_");
  return {
      {"Text32767Characters", Quoted(fits), Text(fits), "", ""},
      // The cell limit counts the characters, not their escapes in the file.
      {"Text32767CharactersWithControlCharacters", "replace(" + Quoted(controls) + ", '|', char(1))",
       Text(controlsAsRead), "", ""},
      {"Text32767CharactersThatSpellAnEscape", Quoted(Repeat("Счёт №1, ", 32760) + "_x0041_"),
       Text(Repeat("Счёт №1, ", 32760) + "_x0041_"), "", ""},
      {"Text40000Characters", Quoted(Repeat("Наименование ", 40000)), "", kTooLong, ""},
      {"Text32767UnitsWithAstralCharacters", Quoted(astral), Text(astral), "", ""},
      // A cell counts UTF-16 units: 16,384 emoji are 32,768 of them.
      {"Text16384Emoji", Quoted(Repeat("😀", 16384)), "", kTooLong, ""},
      // The writer spells control characters but tab and line feed as
      // _xHHHH_ (a reader turns them back); DEL is plain XML.
      {"ControlCharacters",
       "'a'||char(1)||'b'||char(9)||'c'||char(10)||'d'||char(13)||'e'||char(31)||'f'||char(127)||'g'",
       Text("a_x0001_b\tc\nd_x000D_e_x001F_f\x7Fg"), "", "a_x0001_b\tc\nd_x000D_e_x001F_f\x7Fg"},
      // A text that spells an escape itself keeps it: its "_" is _x005F_.
      {"TextThatSpellsAnEscape", "'Код _x0041_ и _x000D_'", Text("Код _x0041_ и _x000D_"), "",
       "Код _x005F_x0041_ и _x005F_x000D_"},
      // The noncharacters U+FFFE and U+FFFF cannot stand in XML.
      {"Noncharacters", "'a'||char(65534)||'b'||char(65535)", Text("a_xFFFE_b_xFFFF_"), "", "a_xFFFE_b_xFFFF_"},
      // Texts come from the recordset as C strings: a name ends at its
      // first NUL, however it was stored.
      {"NulInsideAText", "'до'||char(0)||'после'", Text("до"), "", ""},
      {"NulInsideATextCastFromABlob", "CAST(X'D0B4D0BE00D0BFD0BE' AS TEXT)", Text("до"), "", ""},
      {"NulFirst", "char(0)||'после'", kNoCell, "", ""},
      // Bytes that are not UTF-8 are read as Windows-1251, the whole text.
      {"Windows1251Blob", "X'CCFBEBEE20F5EEE7FFE9F1F2E2E5EDEDEEE5'", Text("Мыло хозяйственное"), "", ""},
      {"Windows1251Text", "CAST(X'CCFBEBEE20F5EEE7FFE9F1F2E2E5EDEDEEE5' AS TEXT)", Text("Мыло хозяйственное"), "", ""},
      {"Utf8WithOneInvalidByte", "'Мыло'||CAST(X'FF' AS TEXT)", Text("РњС‹Р»Рѕя"), "", ""},
      {"TruncatedUtf8Sequence", "CAST(X'D09CD1' AS TEXT)", Text("РњС"), "", ""},
      // The first "=" goes, so that nothing is ever a formula; what is left
      // is typed as a spreadsheet types input.
      {"EqualsFirst", "'=СУММ(A1:A2)'", Text("СУММ(A1:A2)"), "", ""},
      {"TwoEqualsFirst", "'==1+1'", Text("=1+1"), "", ""},
      {"OnlyEquals", "'='", kNoCell, "", ""},
      {"EqualsBeforeANumber", "'=42'", Number("42", "0"), "", ""},
      {"RightToLeft", "'שלום '||char(8207)||'123 مرحبا '||char(8238)||'abc'",
       Text("שלום \u200F123 مرحبا \u202Eabc"), "", ""},
      {"AstralCharacters", "'𐀀 😀 '||char(1114111)", Text("𐀀 😀 \U0010FFFF"), "", ""},
  };
}

struct TextSlot {
  Report report;
  const char* update;  // takes the value's SQL expression
  const char* cell;
  const char* where;   // what a message about the cell adds
};

const TextSlot kTextSlots[] = {
    {Report::Purchases, "UPDATE suppliers SET name=%s", "C2", " (ячейка C2, столбец «Поставщик», документ П-1)"},
    {Report::Sales, "UPDATE goods SET name=%s", "B2", " (ячейка B2, столбец «Наименование», документ Р-1)"},
    {Report::Expenses, "UPDATE expenses SET name=%s", "B2", " (ячейка B2, столбец «Причина», расход 7)"},
};

std::vector<ValueCase> TextValueCases() {
  std::vector<ValueCase> cases;
  for (const TextCase& t : TextCases()) {
    for (const TextSlot& slot : kTextSlots) {
      std::string update = slot.update;
      update.replace(update.find("%s"), 2, t.value);
      std::map<std::string, std::string> cells;
      if (t.message.empty()) cells[slot.cell] = t.expected;
      // A text too long for a cell names the cell, its column and the
      // row's document.
      const std::string message = t.message == kTooLong ? t.message + slot.where : t.message;
      ValueCase c(std::string(CommandName(slot.report)) + "_" + t.name, slot.report, {update}, cells, message);
      c.xml = t.xml;
      cases.push_back(c);
    }
  }
  return cases;
}

// ---------------------------------------------------------------------------
// Numbers.

// 1e308 with two decimals: the double's exact value, 309 digits. More than
// 15 significant digits stay text, every digit kept.
const char k1e308[] =
    "1000000000000000010979063629440455417404923096773118463368106829031575854049114915371633289784946888990612"
    "4966972117251561159028374314008832830700919814604603127166450293302718569748969958855904333838446616500117"
    "8426897626212945177628091195786707458122783970171784415105291802893207873272974885715430223118336.00";

// The sales shop with waybill_items replaced by a view of one line, so that
// values only a query can give (negative zero) reach the report.
std::vector<std::string> SaleLineView(const std::string& price, const std::string& vat) {
  return {"DROP TABLE waybill_items",
          "CREATE VIEW waybill_items AS SELECT 501 AS id, 50 AS waybill_id, 5 AS goods_id, " + price +
              " AS price, 5.0 AS quantity, 0.0 AS discount, " + vat +
              " AS vat, 0 AS tax_mode, 0 AS is_deleted UNION ALL SELECT 601, 60, 5, 60.0, 10.0, 0.0, 0.0, 0, 0"};
}

std::vector<ValueCase> NumberValueCases() {
  std::vector<ValueCase> cases = {
      // Purchases: the amount paid, D2. Amounts of 0.005 or less are not
      // selected, so minus infinity, NaN (NULL in SQLite) and NULL leave
      // the period empty.
      {"purchases_InfiniteAmount", Report::Purchases, {"UPDATE payments SET cost=9e999"}, {},
       NotFinite("сумма", "inf", " (ячейка D2, столбец «Сумма оплаты», документ П-1)")},
      {"purchases_MinusInfiniteAmount", Report::Purchases, {"UPDATE payments SET cost=-9e999"}, {}, kNoData},
      {"purchases_NaNAmount", Report::Purchases, {"UPDATE payments SET cost=9e999-9e999"}, {}, kNoData},
      {"purchases_NullAmount", Report::Purchases, {"UPDATE payments SET cost=NULL"}, {}, kNoData},
      {"purchases_Amount1e308", Report::Purchases, {"UPDATE payments SET cost=1e308"}, {{"D2", Text(k1e308)}}},
      {"purchases_Amount17DigitsRoundedTo15", Report::Purchases, {"UPDATE payments SET cost=1234567890123.4567"},
       {{"D2", Number("1234567890123.46", "0.00")}}},
      {"purchases_Amount17DigitsBeforeThePoint", Report::Purchases, {"UPDATE payments SET cost=12345678901234567"},
       {{"D2", Text("12345678901234568.00")}}},
      {"purchases_Amount17DigitsAfterThePoint", Report::Purchases,
       {"UPDATE payments SET cost=0.12345678901234567"}, {{"D2", Number("0.12", "0.00")}}},
      // NULL texts read as empty: no cell.
      {"purchases_NullNumberSupplierAndCurrency", Report::Purchases,
       {"UPDATE waybills SET waybill_number=NULL, contractor_id=NULL, currency_id=NULL"},
       {{"B2", kNoCell}, {"C2", kNoCell}, {"D2", Number("250", "0.00")}, {"E2", kNoCell}}},

      // Expenses: the amount, C2.
      {"expenses_InfiniteAmount", Report::Expenses, {"UPDATE expenses SET cost=9e999"}, {},
       NotFinite("сумма", "inf", " (ячейка C2, столбец «Сумма оплаты», расход 7)")},
      {"expenses_NaNAmount", Report::Expenses, {"UPDATE expenses SET cost=9e999-9e999"}, {}, kNoData},
      {"expenses_Amount1e308", Report::Expenses, {"UPDATE expenses SET cost=1e308"}, {{"C2", Text(k1e308)}}},
      {"expenses_Amount17Digits", Report::Expenses, {"UPDATE expenses SET cost=1234567.8901234567"},
       {{"C2", Number("1234567.89", "0.00")}}},
      {"expenses_NullNameAndCurrency", Report::Expenses, {"UPDATE expenses SET name=NULL, currency_id=NULL"},
       {{"B2", kNoCell}, {"C2", Number("5000", "0.00")}, {"D2", kNoCell}}},

      // Sales: every figure is computed from the line and its lot.
      {"sales_InfinitePrice", Report::Sales, {"UPDATE waybill_items SET price=9e999 WHERE id=501"}, {},
       NotFinite("сумма", "inf", " (ячейка F2, столбец «Сумма продажи», документ Р-1)")},
      {"sales_MinusInfinitePrice", Report::Sales, {"UPDATE waybill_items SET price=-9e999 WHERE id=501"}, {},
       NotFinite("сумма", "-inf", " (ячейка F2, столбец «Сумма продажи», документ Р-1)")},
      // Price and discount infinite: price - discount / 5 is inf - inf.
      {"sales_InfinitePriceAndDiscount", Report::Sales,
       {"UPDATE waybill_items SET price=9e999, discount=9e999 WHERE id=501"}, {},
       NotFinite("сумма", "nan", " (ячейка F2, столбец «Сумма продажи», документ Р-1)")},
      // A finite price whose amount overflows: 1e308 x 2.
      {"sales_PriceWhoseAmountOverflows", Report::Sales, {"UPDATE waybill_items SET price=1e308 WHERE id=501"}, {},
       NotFinite("сумма", "inf", " (ячейка F2, столбец «Сумма продажи», документ Р-1)")},
      // The linked row is whole (VAT 10 / inf per unit is 0); the rest,
      // inf - 2, is no quantity.
      {"sales_InfiniteQuantity", Report::Sales, {"UPDATE waybill_items SET quantity=9e999 WHERE id=501"}, {},
       NotFinite("количество", "inf", " (ячейка C3, столбец «Кол-во», документ Р-1)")},
      {"sales_InfiniteLotQuantity", Report::Sales, {"UPDATE shipment_sales SET quantity=9e999"}, {},
       NotFinite("количество", "inf", " (ячейка C2, столбец «Кол-во», документ Р-1)")},
      {"sales_InfiniteBuyPrice", Report::Sales, {"UPDATE shipment_sales SET buy_price=9e999"}, {},
       NotFinite("сумма", "inf", " (ячейка L2, столбец «Сумма закупки», документ Р-1)")},
      // VAT per unit inf, taken for a lot of 0 units: 0 x inf.
      {"sales_InfiniteVatOnALotOfNothing", Report::Sales,
       {"UPDATE waybill_items SET vat=9e999 WHERE id=501", "UPDATE shipment_sales SET quantity=0"}, {},
       NotFinite("сумма", "nan", " (ячейка H2, столбец «НДС продажи», документ Р-1)")},
      // A NaN stored in SQLite is NULL, read as 0.
      {"sales_NaNPrice", Report::Sales, {"UPDATE waybill_items SET price=9e999-9e999 WHERE id=501"},
       {{"F2", Number("0", "0.00")}, {"F3", Number("0", "0.00")}}},
      {"sales_NegativeZeroStored", Report::Sales, {"UPDATE waybill_items SET price=-0.0, vat=-0.0 WHERE id=501"},
       {{"F2", Number("0", "0.00")}, {"H2", Number("0", "0.00")}}},
      // -0.00 from the view is the number 0; the file holds no "-0".
      {"sales_NegativeZeroFromAView", Report::Sales, SaleLineView("-0.0", "-0.0"),
       {{"C2", Number("2", "0.000")}, {"F2", Number("0", "0.00")}, {"H2", Number("0", "0.00")},
        {"F3", Number("0", "0.00")}, {"H3", Number("0", "0.00")}}},
      {"sales_Price17Digits", Report::Sales, {"UPDATE waybill_items SET price=1234567.8901234567 WHERE id=501"},
       {{"F2", Number("2469135.78", "0.00")}, {"F3", Number("3703703.67", "0.00")}}},
      // A decimal count outside 0..15 takes the nearer end; a quantity it
      // would round keeps its own decimals.
      {"sales_DecimalPlacesMinusOne", Report::Sales,
       {"UPDATE goods SET decimal_places=-1", "UPDATE shipment_sales SET quantity=2.25"},
       {{"C2", Number("2.25", "0.00")}, {"C3", Number("2.75", "0.00")}, {"F2", Number("225", "0.00")}}},
      {"sales_DecimalPlaces99", Report::Sales,
       {"UPDATE goods SET decimal_places=99", "UPDATE shipment_sales SET quantity=2.25"},
       {{"C2", Number("2.25", "0.000000000000000")}, {"C3", Number("2.75", "0.000000000000000")}}},
      // A taxation code or a decimal count past 32 bits is refused in its
      // cell: cut to 32 bits, 2^32 was code 0 («ОСН») and 2^32 + 2 two
      // decimals.
      {"sales_TaxModeAt2To32", Report::Sales, {"UPDATE waybill_items SET tax_mode=4294967296 WHERE id=501"}, {},
       std::string(kCellFailed) + "код системы налогообложения 4294967296 в базе данных не помещается в 32-битное "
                                  "целое (ячейка I2, столбец «СНО продажи», документ Р-1)"},
      {"sales_TaxModeBelow32Bits", Report::Sales, {"UPDATE waybill_items SET tax_mode=-2147483649 WHERE id=501"}, {},
       std::string(kCellFailed) + "код системы налогообложения -2147483649 в базе данных не помещается в 32-битное "
                                  "целое (ячейка I2, столбец «СНО продажи», документ Р-1)"},
      {"sales_DecimalPlacesAt2To32Plus2", Report::Sales, {"UPDATE goods SET decimal_places=4294967298"}, {},
       std::string(kCellFailed) + "число знаков после запятой 4294967298 в базе данных не помещается в 32-битное "
                                  "целое (ячейка C2, столбец «Кол-во», документ Р-1)"},
      {"sales_DecimalPlacesNull", Report::Sales,
       {"UPDATE goods SET decimal_places=NULL", "UPDATE shipment_sales SET quantity=2"},
       {{"C2", Number("2", "0")}, {"C3", Number("3", "0")}}},
      // NULL figures read as 0, NULL texts as empty; a NULL tax mode is
      // code 0.
      {"sales_NullPriceVatAndTaxMode", Report::Sales,
       {"UPDATE waybill_items SET price=NULL, vat=NULL, tax_mode=NULL WHERE id=501"},
       {{"F2", Number("0", "0.00")}, {"H2", Number("0", "0.00")}, {"I2", Text("ОСН")}}},
      {"sales_NullLotQuantityAndBuyPrice", Report::Sales,
       {"UPDATE shipment_sales SET quantity=NULL, buy_price=NULL"},
       {{"C2", Number("0", "0.000")}, {"F2", Number("0", "0.00")}, {"L2", Number("0", "0.00")},
        {"C3", Number("5", "0.000")}, {"F3", Number("500", "0.00")}}},
      // A NULL quantity is 0: the lot's row only, no rest row.
      {"sales_NullQuantity", Report::Sales, {"UPDATE waybill_items SET quantity=NULL WHERE id=501"},
       {{"C2", Number("2", "0.000")}, {"H2", Number("20", "0.00")}, {"A3", kNoCell}}},
      {"sales_NullNameNumberAndCurrencies", Report::Sales,
       {"UPDATE goods SET name=NULL", "UPDATE waybills SET waybill_number=NULL, currency_id=NULL"},
       {{"B2", kNoCell}, {"D2", kNoCell}, {"G2", kNoCell}, {"K2", kNoCell}, {"M2", kNoCell}}},
  };
  return cases;
}

// ---------------------------------------------------------------------------
// Dates. The payment and expense dates select the rows, so they are met
// only inside a period; the sale's own date and the lot's date are not.

ValueCase DateCase(std::string name, Report report, std::vector<std::string> changes,
                   std::map<std::string, std::string> cells, std::string message, std::string zone = "Europe/Moscow",
                   std::string from = "2024-03-01", std::string to = "2024-03-31") {
  ValueCase c(std::move(name), report, std::move(changes), std::move(cells), std::move(message));
  c.zone = std::move(zone);
  c.from = std::move(from);
  c.to = std::move(to);
  return c;
}

std::vector<ValueCase> DateValueCases() {
  return {
      // 0 is 01.01.1970 03:00 in Moscow, 31.12.1969 19:00 in New York.
      DateCase("sales_SaleDatedZero", Report::Sales, {"UPDATE waybills SET waybill_date=0 WHERE id=50"},
               {{"A2", Date("1970-01-01")}, {"A3", Date("1970-01-01")}}, ""),
      DateCase("sales_SaleDatedZeroWestOfGreenwich", Report::Sales,
               {"UPDATE waybills SET waybill_date=0 WHERE id=50"}, {{"A2", Date("1969-12-31")}}, "",
               "America/New_York"),
      DateCase("purchases_PaymentDatedZero", Report::Purchases, {"UPDATE payments SET payment_date=0"},
               {{"A2", Date("1970-01-01")}}, "", "UTC", "1970-01-01", "1970-01-01"),
      DateCase("expenses_ExpenseDatedZero", Report::Expenses, {"UPDATE expenses SET expense_date=0"},
               {{"A2", Date("1970-01-01")}}, "", "UTC", "1970-01-01", "1970-01-01"),
      // Before 1970 there is no local date.
      DateCase("sales_SaleDatedASecondBefore1970", Report::Sales,
               {"UPDATE waybills SET waybill_date=-1 WHERE id=50"}, {},
               RefusedDate("-1", " (ячейка A2, столбец «Дата продажи», документ Р-1)")),
      DateCase("sales_LotDatedADayBefore1970", Report::Sales,
               {"UPDATE waybills SET waybill_date=-86400 WHERE id=60"}, {},
               RefusedDate("-86400", " (ячейка J2, столбец «Дата закупки», документ Р-1)")),
      // A period cannot begin before 1970: a negative expense is never
      // selected.
      DateCase("expenses_ExpenseDatedBefore1970", Report::Expenses, {"UPDATE expenses SET expense_date=-1"}, {},
               kNoData, "UTC", "1970-01-01", "1970-01-31"),
      // The last second that fits 32 bits, 19.01.2038 03:14:07 UTC.
      DateCase("expenses_ExpenseAtTheLast32BitSecond", Report::Expenses,
               {"UPDATE expenses SET expense_date=2147483647"}, {{"A2", Date("2038-01-19")}}, "", "Europe/Moscow",
               "2038-01-19", "2038-01-19"),
      // Past it the dates are refused under their stored value. Cut to 32
      // bits, 2147483648 was -2147483648, 2209075200 (2040) -2085892096,
      // 4294967296 (2106) 0 = 01.01.1970 and 6004596496 (2160)
      // 1709629200 = 05.03.2024.
      DateCase("expenses_ExpenseASecondPast2038", Report::Expenses, {"UPDATE expenses SET expense_date=2147483648"},
               {}, RefusedDate("2147483648", " (ячейка A2, столбец «Дата оплаты», расход 7)"),
               "Europe/Moscow", "2038-01-19", "2038-01-19"),
      DateCase("purchases_PaymentIn2040", Report::Purchases, {"UPDATE payments SET payment_date=2209075200"}, {},
               RefusedDate("2209075200", " (ячейка A2, столбец «Дата оплаты», документ П-1)"),
               "Europe/Moscow", "2040-01-01", "2040-01-31"),
      DateCase("expenses_ExpenseAt2To32", Report::Expenses, {"UPDATE expenses SET expense_date=4294967296"}, {},
               RefusedDate("4294967296", " (ячейка A2, столбец «Дата оплаты», расход 7)"),
               "Europe/Moscow", "2106-02-07", "2106-02-07"),
      DateCase("purchases_PaymentIn2160", Report::Purchases, {"UPDATE payments SET payment_date=6004596496"}, {},
               RefusedDate("6004596496", " (ячейка A2, столбец «Дата оплаты», документ П-1)"),
               "Europe/Moscow", "2160-04-01", "2160-04-30"),
      DateCase("expenses_ExpenseIn2160", Report::Expenses, {"UPDATE expenses SET expense_date=6004596496"}, {},
               RefusedDate("6004596496", " (ячейка A2, столбец «Дата оплаты», расход 7)"),
               "Europe/Moscow", "2160-04-01", "2160-04-30"),
      DateCase("sales_SaleDatedIn2160", Report::Sales, {"UPDATE waybills SET waybill_date=6004596496 WHERE id=50"},
               {}, RefusedDate("6004596496", " (ячейка A2, столбец «Дата продажи», документ Р-1)")),
      DateCase("sales_LotDatedIn2160", Report::Sales, {"UPDATE waybills SET waybill_date=6004596496 WHERE id=60"},
               {}, RefusedDate("6004596496", " (ячейка J2, столбец «Дата закупки», документ Р-1)")),
      DateCase("sales_PaidIn2160", Report::Sales, {"UPDATE payments SET payment_date=6004596496"}, {},
               RefusedDate("6004596496", " (ячейка E2, столбец «Дата оплаты», документ Р-1)"),
               "Europe/Moscow", "2160-04-01", "2160-04-30"),
      // A sale or lot without a date has an empty date cell; a payment or
      // expense without one is never selected.
      DateCase("sales_SaleWithoutADate", Report::Sales, {"UPDATE waybills SET waybill_date=NULL WHERE id=50"},
               {{"A2", kNoCell}, {"J2", Date("2024-02-27")}}, ""),
      DateCase("sales_LotWithoutADate", Report::Sales, {"UPDATE waybills SET waybill_date=NULL WHERE id=60"},
               {{"A2", Date("2024-03-05")}, {"J2", kNoCell}}, ""),
      DateCase("purchases_PaymentWithoutADate", Report::Purchases, {"UPDATE payments SET payment_date=NULL"}, {},
               kNoData),
      DateCase("expenses_ExpenseWithoutADate", Report::Expenses, {"UPDATE expenses SET expense_date=NULL"}, {},
               kNoData),
  };
}

// ---------------------------------------------------------------------------

class ValuesTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValuesTest, ReachesTheCellOrEndsTheRunWithItsMessage) {
  const ValueCase& c = GetParam();
  REQUIRE_WORKBOOK_READER();
  TempFolder shop, out;
  std::vector<std::string> rows = BaseRows(c.report);
  rows.insert(rows.end(), c.changes.begin(), c.changes.end());
  std::string error;
  ASSERT_TRUE(MakeSQLiteShop(shop.Path("kesto.db"), rows, &error)) << error;

  const std::string workbook = out.Path("values.xlsx");
  BrevanRun run = RunBrevan({"export", CommandName(c.report), "--from", c.from, "--to", c.to, "--folder",
                             shop.path(), "--output", workbook},
                            out.path(), {"TZ=" + c.zone});

  if (!c.message.empty()) {
    EXPECT_EQ(run.status, c.message == kNoData ? 3 : 1) << run.err;
    EXPECT_EQ(run.err, c.message + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(FolderNames(out.path()).empty()) << "the run left a file behind";
    return;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  WorkbookContent content;
  ASSERT_TRUE(ReadWorkbook(workbook, &content, &error)) << "openpyxl refuses the workbook: " << error;
  for (const auto& cell : c.cells) {
    auto found = content.cells.find(cell.first);
    if (cell.second.empty()) {
      EXPECT_TRUE(found == content.cells.end()) << cell.first << " holds " << found->second;
    } else if (found == content.cells.end()) {
      ADD_FAILURE() << cell.first << " is empty";
    } else {
      // Compared whole; a failure shows the first 200 bytes of each.
      EXPECT_TRUE(found->second == cell.second)
          << cell.first << " holds " << found->second.substr(0, 200) << " ("
          << found->second.size() << " bytes), not " << cell.second.substr(0, 200) << " (" << cell.second.size()
          << " bytes)";
    }
  }
  std::string sheet, strings;
  ASSERT_TRUE(ReadWorkbookPart(workbook, "xl/worksheets/sheet1.xml", &sheet)) << sheet;
  EXPECT_EQ(sheet.find("<v>-0</v>"), std::string::npos) << "a negative zero in the file";
  if (!c.xml.empty()) {
    ASSERT_TRUE(ReadWorkbookPart(workbook, "xl/sharedStrings.xml", &strings)) << strings;
    EXPECT_NE(strings.find(">" + c.xml + "</t>"), std::string::npos) << strings;
  }
}

std::string CaseName(const ::testing::TestParamInfo<ValueCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Texts, ValuesTest, ::testing::ValuesIn(TextValueCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Numbers, ValuesTest, ::testing::ValuesIn(NumberValueCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Dates, ValuesTest, ::testing::ValuesIn(DateValueCases()), CaseName);

}  // namespace
