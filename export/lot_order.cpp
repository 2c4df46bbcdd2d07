#include "export/lot_order.h"

#include <cmath>

namespace {

// -1, 0 or 1 as a is below, equal to or above b.
int CompareNumbers(const LotDate& a, const LotDate& b) {
  if (a.integer && b.integer) return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;
  // A long double holds every 64-bit integer and every double exactly.
  const long double x = a.integer ? static_cast<long double>(a.whole) : a.real;
  const long double y = b.integer ? static_cast<long double>(b.whole) : b.real;
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareDates(const LotDate& a, const LotDate& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case LotDate::Kind::None:
      return 0;
    case LotDate::Kind::Number:
      return CompareNumbers(a, b);
    case LotDate::Kind::Text:
      return a.text.compare(b.text);
  }
  return 0;
}

}  // namespace

LotDate ReadLotDate(CAbstractRecordset& row, int column) {
  LotDate date;
  if (row.IsNull(column)) return date;
  if (row.IsText(column)) {
    date.kind = LotDate::Kind::Text;
    date.text = row.GetString(column).str();
    return date;
  }
  date.kind = LotDate::Kind::Number;
  if (row.IsFloat(column)) {
    date.real = row.GetDouble(column);
    // No database sorts a NaN among numbers; SQLite keeps none at all.
    if (std::isnan(date.real)) date.kind = LotDate::Kind::None;
    return date;
  }
  date.integer = true;
  date.whole = row.GetInt64(column);
  return date;
}

bool LotBefore(const LotKey& a, const LotKey& b) {
  const int dates = CompareDates(a.date, b.date);
  if (dates != 0) return dates < 0;
  if (a.purchaseLine != b.purchaseLine) return a.purchaseLine < b.purchaseLine;
  return a.link < b.link;
}
