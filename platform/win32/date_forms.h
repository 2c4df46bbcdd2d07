// The written forms of a calendar date that a person types on the command
// line or pastes into a date picker: one table of forms, and the one parser
// over it. Each use takes the forms marked for it, so the two cannot drift
// apart unnoticed, and a form is added in one place.
//
//   form         order            separators     digits        taken by
//   ГГГГ-ММ-ДД   year month day   -              4 2 2         command line
//   ДД.ММ.ГГГГ   day month year   .              2 2 4         command line
//   ГГГГ-М-Д     year month day   -              4 1-2 1-2     paste
//   Д.М.ГГГГ     day month year   . / -          1-2 1-2 4     paste
//   Д.М.ГГ       day month year   . /            1-2 1-2 2     a use that asks for two-digit years
//
// The two separators of a text are the same one. A two-digit year takes no
// "-": 24-03-05 would read as 24 March 2005 where it most likely means 2024-03-05. The parser checks that the
// date exists (no 31.02, 29.02 only in a leap year); a use's own range of
// years (a picker holds 1970 to 3000) is the caller's.
#pragma once

#include <string>

// Which forms a caller takes: a set of these.
enum DateTextUse : unsigned {
  kCommandLineDate = 1,  // --from, --to
  kPastedDate = 2,       // a whole date pasted into a picker
  kTwoDigitYearDate = 4, // with kPastedDate: a year of two digits as well
};

// The date `text` names in a form that `uses` takes; false, nothing
// changed, for anything else (blanks included) or a date that does not
// exist. A two-digit year is completed by CompleteTwoDigitYear.
bool ParseDateText(const std::string& text, unsigned uses, int* year, int* month, int* day);

// The forms `uses` takes, as a message names them: "ГГГГ-ММ-ДД или ДД.ММ.ГГГГ".
std::string DateFormsText(unsigned uses);

// The year of the window 1930 to 2029 (the Windows default for two-digit
// years) that ends in `twoDigits` (0 to 99): 24 is 2024, 30 is 1930.
int CompleteTwoDigitYear(int twoDigits);
