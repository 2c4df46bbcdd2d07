// The peers of `brevan export` on SQLite: each report's own statements run
// through sqlite3 directly, in one read transaction, and the same cells
// written with libxlsxwriter directly (its default mode): each value as the
// type the spreadsheet server gives the export's text (numbers with their
// decimals, dates, texts).
//
//   bench_direct_export [sales|purchases|expenses] SHOP.db OUTPUT.xlsx PERIOD_START PERIOD_END
//
// Sales (the report left out): the main query and the linkage of the whole
// period, by sale line id descending like the lines, walked together as the
// export walks them. Purchases and expenses: one row per result row. The
// bounds are seconds since 1970, both inclusive; dates are shown in the
// process's time zone. Prints the number of data rows.
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "bench/report_sql.h"

namespace {

// The header and the column widths in characters, as the export's widths
// come out (0: the sheet's default).
struct Layout {
  std::vector<const char*> titles;
  std::vector<double> widths;
};
const Layout kSales = {{"Дата продажи", "Наименование", "Кол-во", "№ продажи", "Дата оплаты", "Сумма продажи",
                        "Валюта продажи", "НДС продажи", "СНО продажи", "Дата закупки", "Номер закупки",
                        "Сумма закупки", "Валюта закупки", "ID строки продажи"},
                       {13, 44, 8, 13, 13, 17, 17, 17, 17, 17, 17, 17, 17, 22}};
const Layout kPurchases = {{"Дата оплаты", "№ закупки", "Поставщик", "Сумма оплаты", "Валюта", "ID платежа"},
                           {13, 13, 44, 0, 0, 0}};
const Layout kExpenses = {{"Дата оплаты", "Причина", "Сумма оплаты", "Валюта", "ID расхода"}, {13, 44, 13, 0, 0}};
const char* const kTaxModes[] = {"ОСН", "УСН 12%", "УСН 6%", "ЕНВД", "ЕСН", "Патент"};

class Sheet {
 public:
  Sheet(const char* path, const Layout& layout)
      : m_book(workbook_new(path)), m_sheet(workbook_add_worksheet(m_book, nullptr)) {
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "dd.mm.yyyy");
    for (int d = 0; d < 8; ++d) {
      m_number[d] = workbook_add_format(m_book);
      format_set_num_format(m_number[d], d == 0 ? "0" : ("0." + std::string(static_cast<size_t>(d), '0')).c_str());
    }
    lxw_format* header = workbook_add_format(m_book);
    format_set_font_name(header, "Calibri");
    format_set_bold(header);
    format_set_font_size(header, 12);
    format_set_font_color(header, 0x1F497D);
    for (size_t c = 0; c < layout.titles.size(); ++c) {
      lxw_col_t col = static_cast<lxw_col_t>(c);
      worksheet_write_string(m_sheet, 0, col, layout.titles[c], header);
      if (layout.widths[c] > 0) worksheet_set_column(m_sheet, col, col, layout.widths[c], nullptr);
    }
  }

  // The cell as the server types the export's text.
  void Text(lxw_row_t row, int column, const char* text) {
    lxw_col_t col = static_cast<lxw_col_t>(column);
    int decimals = 0;
    int day = 0, month = 0, year = 0;
    if (!*text) return;
    if (IsPlainNumber(text, &decimals) && decimals < 8) {
      worksheet_write_number(m_sheet, row, col, std::strtod(text, nullptr), m_number[decimals]);
    } else if (std::strlen(text) == 10 && std::sscanf(text, "%2d.%2d.%4d", &day, &month, &year) == 3 &&
               text[2] == '.' && text[5] == '.') {
      lxw_datetime when = {year, month, day, 0, 0, 0};
      worksheet_write_datetime(m_sheet, row, col, &when, m_date);
    } else {
      worksheet_write_string(m_sheet, row, col, text, nullptr);
    }
  }

  bool Close() { return workbook_close(m_book) == LXW_NO_ERROR; }

 private:
  // Optional minus, no leading zeros, optional point and digits, at most 15
  // significant digits.
  static bool IsPlainNumber(const char* text, int* decimals) {
    const char* p = text;
    if (*p == '-') ++p;
    if (!(*p >= '0' && *p <= '9')) return false;
    if (*p == '0' && p[1] >= '0' && p[1] <= '9') return false;
    int digits = 0;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
    *decimals = 0;
    if (*p == '.') {
      ++p;
      if (!(*p >= '0' && *p <= '9')) return false;
      while (*p >= '0' && *p <= '9') ++p, ++*decimals;
    }
    return *p == 0 && digits + *decimals <= 15;
  }

  lxw_workbook* m_book;
  lxw_worksheet* m_sheet;
  lxw_format* m_date;
  lxw_format* m_number[8];
};

std::string Date(int seconds) {
  time_t t = seconds;
  struct tm local;
  char text[32] = "";
  if (localtime_r(&t, &local)) std::strftime(text, sizeof text, "%d.%m.%Y", &local);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[512];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

const char* Column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

int Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "bench_direct_export: %s: %s\n", what, sqlite3_errmsg(db));
  return 1;
}

int Saved(Sheet& sheet, const char* output, lxw_row_t rows) {
  if (!sheet.Close()) {
    std::fprintf(stderr, "bench_direct_export: %s cannot be saved\n", output);
    return 1;
  }
  std::printf("%s: %u rows\n", output, static_cast<unsigned>(rows));
  return 0;
}

int ExportSales(sqlite3* db, const char* output, int64_t periodStart, int64_t periodEnd) {
  sqlite3_stmt* linkage = nullptr;
  sqlite3_stmt* lines = nullptr;
  if (sqlite3_prepare_v2(db, SalesLinkage().c_str(), -1, &linkage, nullptr) != SQLITE_OK) return Fail(db, "linkage");
  std::string query = SalesQuery(periodStart, periodEnd);
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &lines, nullptr) != SQLITE_OK) return Fail(db, "query");
  sqlite3_bind_int64(linkage, 1, periodStart);
  sqlite3_bind_int64(linkage, 2, periodEnd);
  // The currency codes by id, read once, as the report reads them.
  std::unordered_map<sqlite3_int64, std::string> codes;
  sqlite3_stmt* currencies = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, currency_code FROM currencies", -1, &currencies, nullptr) != SQLITE_OK)
    return Fail(db, "currencies");
  while (sqlite3_step(currencies) == SQLITE_ROW)
    codes.emplace(sqlite3_column_int64(currencies, 0), Column(currencies, 1));
  sqlite3_finalize(currencies);
  auto currencyOf = [&codes](sqlite3_stmt* statement, int column) {
    auto known = sqlite3_column_type(statement, column) == SQLITE_INTEGER
                     ? codes.find(sqlite3_column_int64(statement, column))
                     : codes.end();
    return known == codes.end() ? std::string() : known->second;
  };
  // Columns: sale_line_id, purchase_line_id, waybill_date, quantity,
  // buy_price, currency_id, waybill_number. `link` is SQLITE_ROW while the
  // linkage stands on a link not yet written.
  int link = 0;
  bool linksStarted = false;
  // One line's links, put in order as the report orders them: the oldest
  // purchase first, then by purchase line, quantity and buying price.
  struct Lot {
    bool dated;
    sqlite3_int64 date, purchaseLine;
    double taken, buyPrice;
    std::string currency, number;
  };
  std::vector<Lot> lots;

  Sheet sheet(output, kSales);
  lxw_row_t row = 0;
  int rc;
  while ((rc = sqlite3_step(lines)) == SQLITE_ROW) {
    // Columns: id, waybill_date, good_name, waybill_number,
    // last_payment_date, price, quantity, discount, currency_id, vat,
    // tax_mode, decimal_places.
    sqlite3_int64 id = sqlite3_column_int64(lines, 0);
    std::string date = Date(sqlite3_column_int(lines, 1)), paid = Date(sqlite3_column_int(lines, 4));
    std::string name = Column(lines, 2), number = Column(lines, 3), currency = currencyOf(lines, 8);
    double price = sqlite3_column_double(lines, 5), quantity = sqlite3_column_double(lines, 6);
    double discount = sqlite3_column_double(lines, 7), vat = sqlite3_column_double(lines, 9);
    int taxMode = sqlite3_column_int(lines, 10), decimals = sqlite3_column_int(lines, 11);
    const char* tax = taxMode >= 0 && taxMode < 6 ? kTaxModes[taxMode] : "";
    std::string idText = Column(lines, 0);
    if (std::fabs(quantity) > 0.001) {
      discount /= std::fabs(quantity);
      vat /= std::fabs(quantity);
    }
    auto saleColumns = [&](double taken) {
      ++row;
      sheet.Text(row, 0, date.c_str());
      sheet.Text(row, 1, name.c_str());
      sheet.Text(row, 2, Fixed(taken, decimals).c_str());
      sheet.Text(row, 3, number.c_str());
      sheet.Text(row, 4, paid.c_str());
      sheet.Text(row, 5, Fixed((price - discount) * taken, 2).c_str());
      sheet.Text(row, 6, currency.c_str());
      sheet.Text(row, 7, Fixed(taken * vat, 2).c_str());
      sheet.Text(row, 8, tax);
    };
    if (!linksStarted) {
      linksStarted = true;
      link = sqlite3_step(linkage);
    }
    while (link == SQLITE_ROW && sqlite3_column_int64(linkage, 0) > id) link = sqlite3_step(linkage);
    double rest = quantity;
    lots.clear();
    while (link == SQLITE_ROW && sqlite3_column_int64(linkage, 0) == id) {
      lots.push_back({sqlite3_column_type(linkage, 2) != SQLITE_NULL, sqlite3_column_int64(linkage, 2),
                      sqlite3_column_int64(linkage, 1), sqlite3_column_double(linkage, 3),
                      sqlite3_column_double(linkage, 4), currencyOf(linkage, 5), Column(linkage, 6)});
      link = sqlite3_step(linkage);
    }
    std::sort(lots.begin(), lots.end(), [](const Lot& a, const Lot& b) {
      return std::make_tuple(a.dated, a.date, a.purchaseLine, a.taken, a.buyPrice) <
             std::make_tuple(b.dated, b.date, b.purchaseLine, b.taken, b.buyPrice);
    });
    for (const Lot& lot : lots) {
      saleColumns(lot.taken);
      sheet.Text(row, 9, lot.dated ? Date(static_cast<int>(lot.date)).c_str() : "");
      sheet.Text(row, 10, lot.number.c_str());
      sheet.Text(row, 11, Fixed(lot.buyPrice * lot.taken, 2).c_str());
      sheet.Text(row, 12, lot.currency.c_str());
      sheet.Text(row, 13, idText.c_str());
      rest -= lot.taken;
    }
    if (link != SQLITE_ROW && link != SQLITE_DONE && linksStarted) return Fail(db, "linkage");
    if (rest > 0.001) {
      saleColumns(rest);
      sheet.Text(row, 13, idText.c_str());
    }
  }
  if (rc != SQLITE_DONE) return Fail(db, "query");
  sqlite3_finalize(lines);
  sqlite3_finalize(linkage);
  return Saved(sheet, output, row);
}

// The purchase payments and the other expenses: one sheet row per result
// row, each column read as the report reads it.
enum class Kind { Date, Text, Money };

int ExportRows(sqlite3* db, const std::string& query, const Layout& layout, const std::vector<Kind>& kinds,
               const char* output) {
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &rows, nullptr) != SQLITE_OK) return Fail(db, "query");
  Sheet sheet(output, layout);
  lxw_row_t row = 0;
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    ++row;
    for (size_t c = 0; c < kinds.size(); ++c) {
      int column = static_cast<int>(c);
      if (kinds[c] == Kind::Date)
        sheet.Text(row, column, Date(sqlite3_column_int(rows, column)).c_str());
      else if (kinds[c] == Kind::Money)
        sheet.Text(row, column, Fixed(sqlite3_column_double(rows, column), 2).c_str());
      else
        sheet.Text(row, column, Column(rows, column));
    }
  }
  if (rc != SQLITE_DONE) return Fail(db, "query");
  sqlite3_finalize(rows);
  return Saved(sheet, output, row);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 || (std::strcmp(argv[1], "sales") != 0 && std::strcmp(argv[1], "purchases") != 0 &&
                    std::strcmp(argv[1], "expenses") != 0)) {
    std::fprintf(stderr, "usage: %s sales|purchases|expenses SHOP.db OUTPUT.xlsx PERIOD_START PERIOD_END\n", argv[0]);
    return 2;
  }
  const char* report = argv[1];
  const char* output = argv[3];
  int64_t start = std::atoll(argv[4]), end = std::atoll(argv[5]);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return Fail(db, argv[2]);
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, "BEGIN");
  int status;
  if (std::strcmp(report, "sales") == 0)
    status = ExportSales(db, output, start, end);
  else if (std::strcmp(report, "purchases") == 0)
    status = ExportRows(db, PurchasesQuery(start, end), kPurchases,
                        {Kind::Date, Kind::Text, Kind::Text, Kind::Money, Kind::Text, Kind::Text}, output);
  else
    status = ExportRows(db, ExpensesQuery(start, end), kExpenses,
                        {Kind::Date, Kind::Text, Kind::Money, Kind::Text, Kind::Text}, output);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return status;
}
