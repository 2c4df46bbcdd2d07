// Reads a saved workbook back through openpyxl (read_workbook.py) for tests:
// cells["A1"] is "<type> <value as JSON> <number format> <font>", widths["A"]
// the column width as openpyxl gives it.
#pragma once

#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/components.h"

struct WorkbookContent {
  std::map<std::string, std::string> cells;
  std::map<std::string, std::string> widths;
};

// TRUE when /usr/bin/python3 can import openpyxl; `why` says what is missing.
bool WorkbookReaderAvailable(std::string* why);
// FALSE with the reader's output in `error` when the file cannot be read.
bool ReadWorkbook(const std::string& path, WorkbookContent* content, std::string* error);

// The raw text of one part of the package, such as "xl/worksheets/sheet1.xml".
bool ReadWorkbookPart(const std::string& path, const std::string& part, std::string* text);

// Copies the package at `source` to `target` through Python's zipfile
// (repack_workbook.py); `options` are the script's own ("--cut PART BYTES",
// "--drop PART"), already quoted where needed. FALSE with the script's
// output in `error`.
bool RepackWorkbook(const std::string& source, const std::string& target, const std::string& options,
                    std::string* error);

#define REQUIRE_WORKBOOK_READER()                                           \
  do {                                                                      \
    std::string whyMissing;                                                 \
    if (!WorkbookReaderAvailable(&whyMissing)) BREVAN_MISSING_COMPONENT(whyMissing); \
  } while (0)
