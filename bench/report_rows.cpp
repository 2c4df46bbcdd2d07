/*
 * Generates report rows from nothing but the row number, so separate programs can write identical
 * data without sharing a file. The number is mixed into a hash, and remainders of the hash at
 * various shifts pick the supplier, goods, quantity and price. Small helpers set a cell's type,
 * its text and any typed value together, which keeps the two forms in step.
 */
#include "bench/report_rows.h"

#include <cstdio>

const char* const kReportHeader[kReportColumns] = {
    "Дата продажи", "Номер чека", "Поставщик", "Товар", "Штрихкод", "Количество", "Цена продажи",
    "Сумма продажи", "Дата закупки", "Накладная", "Цена закупки", "Сумма закупки", "Валюта", "Примечание"};

const int kReportWidths[kReportColumns] = {3000, 3000, 10000, 10000, 4000, 2000, 3000,
                                           3000, 3000, 3000, 3000, 3000, 2000, 10000};

namespace {

const char* const kSupplierForms[] = {"ООО", "ИП", "АО", "ЗАО"};
const char* const kSupplierNames[] = {"Ромашка", "Вектор", "Северный ветер", "Сидоров", "Альфа-Трейд",
                                      "Весна", "Кондитер", "Магистраль", "Лазурь", "Дубрава"};
const char* const kGoods[] = {"Молоко 3,2% 1 л", "Хлеб ржаной", "Сыр «Российский»", "Чай чёрный 100 г",
                              "Кофе молотый", "Сахар-песок 1 кг", "Масло сливочное", "Яблоки Гала",
                              "Шоколад горький", "Вода минеральная"};

// Each shift-xor and each multiplication by an odd constant is reversible in wrapping unsigned
// arithmetic, so different rows never share a hash.
unsigned Mix(unsigned x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Walks the month lengths of 2023, wrapping after 365 days. Index 31 leaves day 0 of month 1 and
// gives 01.02.2023. The index must not be negative.
void DateCell(ReportCell* cell, int dayIndex) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  int day = dayIndex % 365;
  while (day >= kDays[month]) day -= kDays[month++];
  cell->type = ReportCellType::Date;
  cell->year = 2023;
  cell->month = month + 1;
  cell->day = day + 1;
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%02d.%02d.%04d", cell->day, cell->month, cell->year);
  cell->text = buffer;
}

// Takes a non-negative amount in hundredths. With decimals 0 the fraction is dropped; any other
// value gives two places, so 123456 becomes 1234.56.
void NumberCell(ReportCell* cell, long long hundredths, int decimals) {
  cell->type = ReportCellType::Number;
  cell->decimals = decimals;
  char buffer[32];
  if (decimals == 0) {
    std::snprintf(buffer, sizeof(buffer), "%lld", hundredths / 100);
    cell->number = static_cast<double>(hundredths / 100);
  } else {
    long long whole = hundredths / 100;
    int cents = static_cast<int>(hundredths % 100);
    std::snprintf(buffer, sizeof(buffer), "%lld.%02d", whole, cents);
    cell->number = static_cast<double>(hundredths) / 100.0;
  }
  cell->text = buffer;
}

void TextCell(ReportCell* cell, const std::string& text) {
  cell->type = ReportCellType::Text;
  cell->text = text;
}

}  // namespace

void MakeReportRow(int row, ReportRow* out) {
  unsigned h = Mix(static_cast<unsigned>(row));
  char buffer[128];
  ReportCell* c = out->cells;

  DateCell(&c[0], row / 3000);
  // The remainder has at most six digits, so the number starts with a zero, which survives because
  // the cell is text.
  std::snprintf(buffer, sizeof(buffer), "%07d", row % 1000000);
  TextCell(&c[1], buffer);
  int supplier = static_cast<int>(h % 400);
  std::snprintf(buffer, sizeof(buffer), "%s «%s %d»", kSupplierForms[supplier % 4], kSupplierNames[supplier % 10],
                supplier);
  TextCell(&c[2], buffer);
  int goods = static_cast<int>((h >> 8) % 5000);
  std::snprintf(buffer, sizeof(buffer), "%s, арт. %d", kGoods[goods % 10], goods);
  TextCell(&c[3], buffer);
  // At most 4999 * 7919 is added, so the code keeps 13 digits. It is multiplied by 100 because
  // NumberCell expects hundredths.
  long long barcode = 4600000000000LL + goods * 7919LL;
  NumberCell(&c[4], barcode * 100, 0);
  int quantity = 1 + static_cast<int>((h >> 4) % 12);
  NumberCell(&c[5], quantity * 100LL, 0);
  long long price = 1000 + static_cast<long long>((h >> 12) % 500000);
  NumberCell(&c[6], price, 2);
  NumberCell(&c[7], price * quantity, 2);
  // Adding 200 before taking off up to 89 keeps the index positive; row 1 could otherwise fall
  // below zero.
  DateCell(&c[8], row / 3000 + 200 - static_cast<int>(h % 90));
  std::snprintf(buffer, sizeof(buffer), "П-%06d", static_cast<int>((h >> 3) % 200000));
  TextCell(&c[9], buffer);
  // Whole hundredths, rounded down: a price of 1005 gives a cost of 703.
  long long cost = price * 7 / 10;
  NumberCell(&c[10], cost, 2);
  NumberCell(&c[11], cost * quantity, 2);
  TextCell(&c[12], (h & 1) ? "руб." : "RUB");
  // Reads the text of the first cell, so that date must already be filled.
  std::snprintf(buffer, sizeof(buffer), "Оплата по счёту №%d от %s", row, c[0].text.c_str());
  TextCell(&c[13], buffer);
}
