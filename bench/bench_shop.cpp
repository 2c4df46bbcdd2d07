// The shop of the export benchmark: a year (2024, UTC) whose sales report
// has exactly the asked number of rows, with purchase payments and other
// expenses of about a million rows each, and rows each report must leave
// out (deleted, unpaid, paid after the year, production links, ...).
//
//   bench_make_shop sqlite PATH [SALES_ROWS] [--no-link-index]
//       writes a new SQLite shop file (an existing one is replaced)
//   bench_make_shop firebird ADDRESS SQLITE_PATH
//       creates a dialect 1 database at ADDRESS ("host/port:path") and
//       copies the SQLite shop into it, row for row; SYSDBA's password
//       comes from BREVAN_FB_PASSWORD
//
// Both shops get the keys indexed as the shop program indexes them:
// payments(waybill_id) and shipment_sales(sell_item_id); --no-link-index
// leaves out the second, for measuring a shop without it.
//
// Sale lines come in documents of four; line j of the report's lines takes
// j % 4 links: none (a rest row), one of part of its quantity (a linked row
// and a rest row), two or three that cover it (two or three linked rows).
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/firebird_database.h"
#include "tests/firebird/firebird_probe.h"
#include "tests/fixtures/shop_fixture.h"

namespace {

const int kYearStart = 1704067200;  // 2024-01-01 00:00:00 UTC
const int kDay = 86400;
const int kPurchases = 262000;      // documents; four payments each
const int kExpenses = 1050000;
const char* const kTables[] = {"currencies", "suppliers", "goods",    "waybills",
                               "waybill_items", "payments", "shipment_sales", "expenses"};
const char* const kIndexes[] = {
    "CREATE INDEX payments_waybill ON payments (waybill_id)",
    "CREATE INDEX shipment_sales_sell_item ON shipment_sales (sell_item_id)",
};
const char* const kExpenseNames[] = {"Аренда помещения", "Электроэнергия", "Вывоз мусора", "Ремонт кассы",
                                     "Канцтовары", "Услуги связи", "Уборка; мойка витрин", "Охрана 'Щит'"};
const char* const kGoodNames[] = {"Молоко 3,2% 1 л", "Хлеб «Бородинский»", "Сыр \"Российский\" весовой",
                                  "Яблоки Гренни Смит", "Кофе молотый 250 г", "Чай чёрный 100 пак.",
                                  "Колбаса докторская, кг", "Вода минеральная 0,5 л", "Сахар-песок, кг",
                                  "Шоколад горький 72%", "Масло сливочное 82,5%", "Гречка ядрица 900 г"};
const char* const kSupplierNames[] = {"ООО \"Ромашка\"", "ИП Петров А. В.", "АО «Северный склад»",
                                      "ООО Торговый дом 'Восток'", "ИП Сидорова Е. Н.", "Hansa Import GmbH"};

// One value of a row: NULL, an integer, a double or a text.
struct Value {
  enum Kind { Null, Int, Real, Text } kind = Null;
  long long i = 0;
  double d = 0;
  std::string s;
};
Value I(long long v) {
  Value x;
  x.kind = Value::Int;
  x.i = v;
  return x;
}
Value D(double v) {
  Value x;
  x.kind = Value::Real;
  x.d = v;
  return x;
}
Value T(const std::string& v) {
  Value x;
  x.kind = Value::Text;
  x.s = v;
  return x;
}
Value IntOrNull(bool isNull, long long v) { return isNull ? Value() : I(v); }

// Where the generated rows go.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual bool Insert(const char* table, const char* columns, const std::vector<Value>& row) = 0;
};

class ShopGenerator {
 public:
  ShopGenerator(RowSink& sink, long salesRows) : m_sink(sink), m_salesRows(salesRows) {}

  bool Run() {
    for (int i = 0; i < 4; ++i) {
      static const char* const codes[] = {"RUB", "USD", "EUR", "BYN"};
      if (!m_sink.Insert("currencies", "id, currency_code", {I(i + 1), T(codes[i])})) return false;
    }
    for (int i = 0; i < 6; ++i)
      if (!m_sink.Insert("suppliers", "id, name", {I(i + 1), T(kSupplierNames[i])})) return false;
    for (int i = 0; i < 12; ++i)
      if (!m_sink.Insert("goods", "id, name, decimal_places", {I(i + 1), T(kGoodNames[i]), I(i % 3 == 2 ? 3 : 0)}))
        return false;
    return Purchases() && Sales() && Expenses();
  }

 private:
  // Document numbers as shops number them, a prefix and a counter: the
  // shop's own sale documents «УТ-00000014», and the suppliers' invoice
  // numbers «8015/24», some shared by two suppliers' invoices, as
  // different suppliers' numbers are. A full sales report holds about
  // 300,000 distinct numbers (131,000 of sales, 169,500 of the purchases
  // its links name), all of them texts of the shared-strings table.
  static std::string SaleNumber(long n) {
    char text[32];
    std::snprintf(text, sizeof text, "УТ-%08ld", n);
    return text;
  }
  static std::string PurchaseNumber(long p) { return std::to_string(1 + p % 226000) + "/24"; }

  // A date in 2024 from a running number: spread over the year's first
  // `days` days, in shop hours.
  static int DateOf(long n, int days) { return kYearStart + static_cast<int>(n % days) * kDay + 8 * 3600 + static_cast<int>(n % 43200); }

  bool Waybill(long id, int date, const std::string& number, Value contractor, Value currency, int recordType,
               double cost, double paid, bool deleted) {
    return m_sink.Insert("waybills",
                         "id, waybill_date, waybill_number, contractor_id, currency_id, record_type, cost, paid, "
                         "is_deleted",
                         {I(id), I(date), T(number), contractor, currency, I(recordType), D(cost), D(paid),
                          I(deleted ? 1 : 0)});
  }

  bool Item(long id, long waybill, long n, double price, double quantity, double discount, double vat, int taxMode,
            bool deleted) {
    return m_sink.Insert("waybill_items",
                         "id, waybill_id, goods_id, price, quantity, discount, vat, tax_mode, is_deleted",
                         {I(id), I(waybill), I(1 + n % 12), D(price), D(quantity), D(discount), D(vat), I(taxMode),
                          I(deleted ? 1 : 0)});
  }

  bool Payment(long waybill, int date, double cost, bool deleted) {
    return m_sink.Insert("payments", "id, waybill_id, payment_date, cost, is_deleted",
                         {I(++m_paymentId), I(waybill), I(date), D(cost), I(deleted ? 1 : 0)});
  }

  bool Link(long sellItem, long buyItem, double quantity, double buyPrice, bool productionSell, bool productionBuy) {
    return m_sink.Insert("shipment_sales",
                         "id, sell_item_id, buy_item_id, quantity, buy_price, is_production_sell, is_production_buy",
                         {I(++m_linkId), I(sellItem), I(buyItem), D(quantity), D(buyPrice), I(productionSell ? 1 : 0),
                          I(productionBuy ? 1 : 0)});
  }

  // Purchase documents 1..kPurchases, one line each (the lots the sales take
  // from), four payments each. Every 25th is a return to the supplier and
  // every 50th deleted: the purchase report leaves both out.
  bool Purchases() {
    for (long p = 1; p <= kPurchases; ++p) {
      int date = DateOf(p * 7, 330);
      double cost = (10000 + p % 90000) / 100.0;
      if (!Waybill(p, date, PurchaseNumber(p), IntOrNull(p % 10 == 0, 1 + p % 6),
                   IntOrNull(p % 9 == 0, 1 + p % 4), p % 25 == 0 ? 2 : 1, cost, cost, p % 50 == 0) ||
          !Item(p, p, p, (3000 + p % 5000) / 100.0, 1000, 0, (p % 700) / 10.0, 1, false))
        return false;
      for (int k = 0; k < 4; ++k)
        if (!Payment(p, date + k * 5 * kDay, k == 3 && p % 20 == 0 ? 0.0 : cost / 4, false)) return false;
      // A cancelled payment now and then.
      if (p % 8 == 0 && !Payment(p, date + kDay, cost, true)) return false;
    }
    return true;
  }

  // Rows of the sales report that line j (1-based) of the report gives.
  static int RowsOf(long j) {
    static const int rows[] = {1, 2, 2, 3};
    return rows[j % 4];
  }

  // The report's sale lines in documents of four, then documents the
  // report leaves out: paid in part, paid last after the year, deleted.
  bool Sales() {
    long lines = 0, rows = 0;
    while (rows + RowsOf(lines + 1) <= m_salesRows) rows += RowsOf(++lines);
    long extra = m_salesRows - rows;  // lines without links: one row each
    long reportLines = lines + extra;
    long documents = (reportLines + 3) / 4;
    long firstDoc = kPurchases + 1;
    long firstItem = kPurchases + 1;
    long item = firstItem;
    for (long s = 0; s < documents; ++s) {
      long doc = firstDoc + s;
      int date = DateOf(s * 13, 350);
      if (!Waybill(doc, date, SaleNumber(s + 1), Value(), IntOrNull(s % 8 == 0, 1 + s % 4),
                   s % 7 == 0 ? -4 : -1, 400, 400, false))
        return false;
      if (!Payment(doc, date + 3600, 150, false) || !Payment(doc, date + kDay, 250, false)) return false;
      // A cancelled payment after the year does not move the latest date.
      if (s % 3 == 0 && !Payment(doc, kYearStart + 400 * kDay, 400, true)) return false;
      for (int l = 0; l < 4 && item - firstItem < reportLines; ++l) {
        long j = item - firstItem + 1;
        int links = j <= lines ? static_cast<int>(j % 4) : 0;
        double quantity = links == 0 || links == 1 ? 3 : links;
        double price = (5000 + j % 20000) / 100.0;
        double discount = j % 5 == 0 ? 10 : 0;
        if (!Item(item, doc, j, price, quantity, discount, (j % 1000) / 10.0, static_cast<int>(j % 7), false))
          return false;
        for (int t = 0; t < links; ++t)
          if (!Link(item, 1 + (j * 7 + t * 13) % kPurchases, 1, (3000 + (j + t) % 10000) / 100.0, false, false))
            return false;
        // Production links, which the linkage leaves out.
        if (j % 10 == 0 && !Link(item, 1 + j % kPurchases, 1, 1, true, false)) return false;
        if (j % 10 == 5 && !Link(item, 1 + j % kPurchases, 1, 1, false, true)) return false;
        ++item;
      }
      // A deleted line in every tenth document.
      if (s % 10 == 0 && !Item(kPurchases + 2000000 + s, doc, s, 1, 1, 0, 0, 1, true)) return false;
    }
    // Documents the report leaves out, a fortieth of the report's each.
    long left = documents / 40 + 1;
    long outItem = kPurchases + 3000000;
    for (long s = 0; s < 3 * left; ++s) {
      long doc = firstDoc + documents + s;
      int kind = static_cast<int>(s % 3);
      int date = DateOf(s * 17, 350);
      if (!Waybill(doc, date, SaleNumber(documents + s + 1), Value(), I(1), -1, 400, kind == 0 ? 200 : 400,
                   kind == 2))
        return false;
      if (!Payment(doc, kind == 1 ? kYearStart + 380 * kDay : date + kDay, 400, false)) return false;
      for (int l = 0; l < 4; ++l) {
        long id = outItem++;
        if (!Item(id, doc, id, 10, 2, 0, 0, 1, false) || !Link(id, 1 + id % kPurchases, 1, 5, false, false))
          return false;
      }
    }
    return true;
  }

  // Other expenses through the year; about one in ten is of a kind the
  // report leaves out.
  bool Expenses() {
    for (long e = 1; e <= kExpenses; ++e) {
      double cost = e % 100 == 0 ? 0.0 : (100 + e % 900000) / 100.0;
      if (!m_sink.Insert("expenses",
                         "id, expense_date, name, cost, currency_id, is_deleted, record_type, expense_type_id, "
                         "payment_type",
                         {I(e), I(DateOf(e * 31, 366)), T(kExpenseNames[e % 8]), D(cost), IntOrNull(e % 11 == 0, 1 + e % 4),
                          I(e % 60 == 0 ? 1 : 0), I(e % 30 == 0 ? 1 : -1), I(e % 40 == 0 ? -2 : 1 + e % 5),
                          I(e % 50 == 0 ? -1 : e % 2)}))
        return false;
    }
    return true;
  }

  RowSink& m_sink;
  long m_salesRows;
  long m_paymentId = 0, m_linkId = 0;
};

// Rows into a SQLite file through one prepared statement per table.
class SQLiteSink : public RowSink {
 public:
  explicit SQLiteSink(sqlite3* db) : m_db(db) {}
  ~SQLiteSink() override {
    for (auto& s : m_statements) sqlite3_finalize(s.second);
  }
  bool Insert(const char* table, const char* columns, const std::vector<Value>& row) override {
    sqlite3_stmt*& statement = m_statements[table];
    if (!statement) {
      std::string sql = std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (";
      for (size_t i = 0; i < row.size(); ++i) sql += i ? ", ?" : "?";
      sql += ")";
      if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return Fail(sql.c_str());
    }
    for (size_t i = 0; i < row.size(); ++i) {
      int position = static_cast<int>(i) + 1;
      const Value& v = row[i];
      if (v.kind == Value::Int) sqlite3_bind_int64(statement, position, v.i);
      else if (v.kind == Value::Real) sqlite3_bind_double(statement, position, v.d);
      else if (v.kind == Value::Text) sqlite3_bind_text(statement, position, v.s.c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(statement, position);
    }
    bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done || Fail(table);
  }

 private:
  bool Fail(const char* what) {
    std::fprintf(stderr, "bench_make_shop: %s: %s\n", what, sqlite3_errmsg(m_db));
    return false;
  }
  sqlite3* m_db;
  struct Less {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
  };
  std::map<const char*, sqlite3_stmt*, Less> m_statements;
};

bool Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  std::fprintf(stderr, "bench_make_shop: %s: %s\n", sql, message ? message : "");
  sqlite3_free(message);
  return false;
}

int MakeSQLiteShop(const char* path, long salesRows, bool linkIndex) {
  std::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path, &db) != SQLITE_OK) {
    std::fprintf(stderr, "bench_make_shop: cannot open %s\n", path);
    return 1;
  }
  bool ok = Exec(db, "PRAGMA journal_mode=OFF") && Exec(db, "PRAGMA synchronous=OFF") && Exec(db, "BEGIN");
  for (const std::string& statement : ShopSchema(ShopDialect::SQLite)) ok = ok && Exec(db, statement.c_str());
  if (ok) {
    SQLiteSink sink(db);
    ok = ShopGenerator(sink, salesRows).Run();
  }
  ok = ok && Exec(db, kIndexes[0]) && (!linkIndex || Exec(db, kIndexes[1])) && Exec(db, "COMMIT") &&
       Exec(db, "ANALYZE");
  // The shop program's files are in the default journal mode.
  ok = ok && Exec(db, "PRAGMA journal_mode=DELETE");
  sqlite3_close(db);
  if (!ok) std::remove(path);
  return ok ? 0 : 1;
}

// Firebird: the rows of one table in batches, each batch one EXECUTE BLOCK
// with the values as parameters (one round trip per batch).
class FirebirdCopy {
 public:
  explicit FirebirdCopy(CFireBirdDatabase& db) : m_db(db) {}

  bool Table(sqlite3* source, const char* table) {
    sqlite3_stmt* read = nullptr;
    std::string sql = std::string("SELECT * FROM ") + table;
    if (sqlite3_prepare_v2(source, sql.c_str(), -1, &read, nullptr) != SQLITE_OK) return false;
    int columns = sqlite3_column_count(read);
    std::string names;
    for (int c = 0; c < columns; ++c) names += std::string(c ? ", " : "") + sqlite3_column_name(read, c);
    std::vector<std::string> types = Types(table, columns);
    const size_t batch = static_cast<size_t>(400 / columns);
    CAbstractRecordset* block = nullptr;
    CAbstractRecordset* single = nullptr;
    bool ok = static_cast<int>(types.size()) == columns && Prepare(table, names, types, static_cast<int>(batch), &block) &&
              Prepare(table, names, types, 1, &single);
    std::vector<std::vector<Value>> pending;
    while (ok && sqlite3_step(read) == SQLITE_ROW) {
      std::vector<Value> row;
      for (int c = 0; c < columns; ++c) {
        int kind = sqlite3_column_type(read, c);
        if (kind == SQLITE_NULL) row.push_back(Value());
        else if (types[c] == "INTEGER") row.push_back(I(sqlite3_column_int64(read, c)));
        else if (types[c] == "DOUBLE PRECISION") row.push_back(D(sqlite3_column_double(read, c)));
        else row.push_back(T(reinterpret_cast<const char*>(sqlite3_column_text(read, c))));
      }
      pending.push_back(std::move(row));
      if (pending.size() == batch) {
        for (size_t r = 0; r < batch; ++r)
          for (int c = 0; c < columns; ++c) ok = ok && Bind(block, static_cast<int>(r) * columns + c, pending[r][c]);
        ok = ok && Run(block);
        pending.clear();
      }
    }
    // The rows of the last, shorter batch one by one.
    for (const std::vector<Value>& row : pending) {
      for (int c = 0; c < columns; ++c) ok = ok && Bind(single, c, row[c]);
      ok = ok && Run(single);
    }
    for (CAbstractRecordset* r : {block, single})
      if (r) {
        r->Close();
        delete r;
      }
    sqlite3_finalize(read);
    return ok;
  }

 private:
  // Parameter types of the EXECUTE BLOCK, from the Firebird schema.
  static std::vector<std::string> Types(const char* table, int columns) {
    std::vector<std::string> types;
    for (const std::string& create : ShopSchema(ShopDialect::Firebird)) {
      std::string head = std::string("CREATE TABLE ") + table + " (";
      if (create.compare(0, head.size(), head) != 0) continue;
      std::string body = create.substr(head.size(), create.size() - head.size() - 1);  // without the ")"
      size_t at = 0;
      while (at < body.size() && static_cast<int>(types.size()) < columns) {
        size_t end = body.find(", ", at);
        std::string column = body.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t space = column.find(' ');
        std::string type = column.substr(space + 1);
        if (type.compare(0, 7, "INTEGER") == 0) type = "INTEGER";
        else if (type.compare(0, 6, "DOUBLE") == 0) type = "DOUBLE PRECISION";
        types.push_back(type);
        if (end == std::string::npos) break;
        at = end + 2;
      }
    }
    return types;
  }

  bool Prepare(const char* table, const std::string& names, const std::vector<std::string>& types, int rows,
               CAbstractRecordset** statement) {
    std::string params, body;
    int columns = static_cast<int>(types.size());
    for (int r = 0; r < rows; ++r) {
      body += std::string("INSERT INTO ") + table + " (" + names + ") VALUES (";
      for (int c = 0; c < columns; ++c) {
        std::string name = "p" + std::to_string(r * columns + c);
        params += (params.empty() ? "" : ", ") + name + " " + types[c] + " = ?";
        body += (c ? ", :" : ":") + name;
      }
      body += "); ";
    }
    std::string sql = "EXECUTE BLOCK (" + params + ") AS BEGIN " + body + "END";
    CString error;
    if (m_db.Prepare(sql.c_str(), error, statement)) return true;
    std::fprintf(stderr, "bench_make_shop: %s: %s\n", table, error.GetString());
    *statement = nullptr;
    return false;
  }

  bool Bind(CAbstractRecordset* statement, int position, const Value& v) {
    CString error;
    BOOL bound;
    if (v.kind == Value::Null) bound = m_db.BindString(statement, position, nullptr, error);
    else if (v.kind == Value::Int) bound = m_db.BindInt(statement, position, static_cast<int>(v.i), error);
    else if (v.kind == Value::Real) bound = m_db.BindDouble(statement, position, v.d, error);
    else bound = m_db.BindString(statement, position, v.s.c_str(), error);
    if (!bound) std::fprintf(stderr, "bench_make_shop: bind %d: %s\n", position, error.GetString());
    return bound;
  }

  bool Run(CAbstractRecordset* statement) {
    CString error;
    if (m_db.ExecutePrepared(statement, error) && m_db.ResetRecordset(statement, error)) return true;
    std::fprintf(stderr, "bench_make_shop: %s\n", error.GetString());
    return false;
  }

  CFireBirdDatabase& m_db;
};

int CopyToFirebird(const char* address, const char* sqlitePath) {
  const char* password = std::getenv("BREVAN_FB_PASSWORD");
  if (!password || !*password) {
    std::fprintf(stderr, "bench_make_shop: BREVAN_FB_PASSWORD is not set\n");
    return 1;
  }
  std::string error;
  if (!CreateDialect1Database(address, "SYSDBA", password, &error)) {
    std::fprintf(stderr, "bench_make_shop: %s: %s\n", address, error.c_str());
    return 1;
  }
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(sqlitePath, &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "bench_make_shop: cannot open %s\n", sqlitePath);
    return 1;
  }
  CFireBirdDatabase db;
  CString message;
  bool ok = db.Connect(address, "SYSDBA", password, message);
  // Schema first, committed: the rows go in afterwards.
  for (const std::string& statement : ShopSchema(ShopDialect::Firebird))
    ok = ok && db.ExecuteSQL(statement.c_str(), message);
  ok = ok && db.BeginTransaction(message);
  FirebirdCopy copy(db);
  for (const char* table : kTables) ok = ok && copy.Table(source, table);
  ok = ok && db.CommitTransaction(message);
  // The same indexes as the SQLite file has.
  for (const char* index : kIndexes) {
    std::string name = std::strstr(index, "sell_item") ? "shipment_sales_sell_item" : "payments_waybill";
    sqlite3_stmt* probe = nullptr;
    bool present = sqlite3_prepare_v2(source, ("SELECT 1 FROM sqlite_master WHERE name='" + name + "'").c_str(), -1,
                                      &probe, nullptr) == SQLITE_OK &&
                   sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (present) ok = ok && db.ExecuteSQL(index, message);
  }
  if (!ok && !message.IsEmpty()) std::fprintf(stderr, "bench_make_shop: %s\n", message.GetString());
  if (db.IsInTransaction()) db.RollbackTransaction(message);
  db.Disconnect();
  sqlite3_close(source);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "sqlite") == 0) {
    long rows = 1048575;
    bool linkIndex = true;
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--no-link-index") == 0) linkIndex = false;
      else rows = std::atol(argv[i]);
    }
    return MakeSQLiteShop(argv[2], rows, linkIndex);
  }
  if (argc == 4 && std::strcmp(argv[1], "firebird") == 0) return CopyToFirebird(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: %s sqlite PATH [SALES_ROWS] [--no-link-index]\n"
               "       %s firebird ADDRESS SQLITE_PATH\n",
               argv[0], argv[0]);
  return 2;
}
