#include "export/lot_order.h"

#include <cmath>

namespace {

// -1, 0 or 1 as a is below, equal to or above b.
int CompareNumbers(const LotValue& a, const LotValue& b) {
  if (a.integer && b.integer) return a.whole < b.whole ? -1 : a.whole > b.whole ? 1 : 0;
  // A long double holds every 64-bit integer and every double exactly.
  const long double x = a.integer ? static_cast<long double>(a.whole) : a.real;
  const long double y = b.integer ? static_cast<long double>(b.whole) : b.real;
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareValues(const LotValue& a, const LotValue& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case LotValue::Kind::None:
      return 0;
    case LotValue::Kind::Number:
      return CompareNumbers(a, b);
    case LotValue::Kind::Text:
      return a.text.compare(b.text);
  }
  return 0;
}

}  // namespace

LotValue ReadLotValue(CAbstractRecordset& row, int column) {
  LotValue value;
  if (row.IsNull(column)) return value;
  if (row.IsText(column)) {
    value.kind = LotValue::Kind::Text;
    value.text = row.GetString(column).str();
    return value;
  }
  value.kind = LotValue::Kind::Number;
  if (row.IsFloat(column)) {
    value.real = row.GetDouble(column);
    // No database sorts a NaN among numbers; SQLite keeps none at all.
    if (std::isnan(value.real)) value.kind = LotValue::Kind::None;
    return value;
  }
  value.integer = true;
  value.whole = row.GetInt64(column);
  return value;
}

bool LotBefore(const LotKey& a, const LotKey& b) {
  const int dates = CompareValues(a.date, b.date);
  if (dates != 0) return dates < 0;
  if (a.purchaseLine != b.purchaseLine) return a.purchaseLine < b.purchaseLine;
  const int quantities = CompareValues(a.quantity, b.quantity);
  if (quantities != 0) return quantities < 0;
  return CompareValues(a.buyPrice, b.buyPrice) < 0;
}
