// The order of one sale line's purchase lots in the sales report: the
// oldest purchase first (the purchase document's date), then by purchase
// line id, then by the link's quantity and buying price, so that links
// equal in all of these give equal rows whichever of them comes first.
// The values compare as an ORDER BY compares them on either engine: none
// (NULL) first, then numbers by their values (an integer and a real
// alike), then texts byte by byte, which SQLite keeps in a number column
// for a value that is no number.
#pragma once

#include <cstdint>
#include <string>

#include "db/abstract_recordset.h"

struct LotValue {
  enum class Kind { None, Number, Text };
  Kind kind = Kind::None;
  bool integer = false;  // a number held as `whole`, else as `real`
  int64_t whole = 0;
  double real = 0;
  std::string text;
};

// The value in `column` of the current row, as the database holds it.
LotValue ReadLotValue(CAbstractRecordset& row, int column);

// One lot's keys.
struct LotKey {
  LotValue date;
  int64_t purchaseLine = 0;
  LotValue quantity;
  LotValue buyPrice;
};

// Whether lot `a` comes before lot `b`.
bool LotBefore(const LotKey& a, const LotKey& b);
