// Row records: a row written out, in the compact form in which it waits for
// a worker (deflate_chunks.h) to turn it into the sheet part's XML. A
// record is the row (u32) and its number of cells (u16), then per cell its
// type (u8), column (u16), cell format (u32) and value: a double for a
// number, a u32 date serial or shared-text index for a date or a text,
// nothing for a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace spreadsheet {

// Writes one row's record at the end of a batch of records. The constructor
// makes room for the longest record of that many cells, the one step that
// allocates; the cells are then put in place, in column order, and Finish
// cuts the batch back to what they took. An encoder destroyed without
// Finish (something between threw) leaves the batch as it was.
class CRowRecordEncoder {
 public:
  CRowRecordEncoder(std::string* batch, uint32_t row, size_t cells);
  ~CRowRecordEncoder();
  CRowRecordEncoder(const CRowRecordEncoder&) = delete;
  CRowRecordEncoder& operator=(const CRowRecordEncoder&) = delete;

  void Blank(uint32_t column, uint32_t format);
  void Number(uint32_t column, uint32_t format, double value);
  void Date(uint32_t column, uint32_t format, uint32_t serial);
  void Text(uint32_t column, uint32_t format, uint32_t textIndex);
  void Finish();

 private:
  void Put(const void* value, size_t size);
  void PutCell(uint8_t type, uint32_t column, uint32_t format);

  std::string* m_batch;
  size_t m_begin;  // the batch's size before this record
  size_t m_room;   // where the room made for this record ends
  size_t m_used;   // where the record written so far ends
  size_t m_cells;  // cells still to come
  bool m_finished = false;
};

// Appends the sheet XML of a batch of records (<row> elements with their
// <c> cells). FALSE when a record runs past the end of the batch or holds an
// unknown cell type; `out` then holds the rows before it. Runs on the
// workers.
bool AppendRowsXml(const std::string& batch, std::string* out);

// Appends a column's letters ("A", "AB", "XFD") and a decimal number.
void AppendColumnName(std::string* out, uint32_t column);
void AppendNumber(std::string* out, uint64_t value);

}  // namespace spreadsheet
