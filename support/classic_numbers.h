// Numbers as text in the classic ("C") locale's form: a point, no grouping
// of thousands, a leading minus. Every number the program writes into a
// report or reads from a shop's text goes through here, whatever locale the
// process or the thread has, and the digits are the same on every platform:
// the texts are made with std::to_chars and read with std::from_chars,
// which know no locale, and the short decimal counts of amounts and
// quantities with integer arithmetic (printf's conversion was the largest
// cost of writing a report's figures).
//
// The process-wide LC_NUMERIC "C" of program entry is still made, once, for
// the libraries that read the C library's locale; nothing here relies on it.
#pragma once

#include <string>

// "%.*f" of the classic locale: `decimals` digits after the point (none,
// and no point, for 0; a count below 0 counts as 0), the minus of every
// negative number (-0.0 and those that round to zero included: "-0.00"),
// "inf" and "nan" as printf writes them. The digits are those of the exact
// binary value rounded to nearest, ties to even, as glibc's printf does.
// `shown`, when given, receives the number the text stands for (what
// LeadingNumber reads back from it).
std::string FixedNumberText(double value, int decimals, double* shown = nullptr);

// "%.*e" of the classic locale: one digit, the point (none for 0), `decimals`
// digits, "e", the exponent's sign and at least two of its digits
// ("1.25e+03").
std::string ScientificNumberText(double value, int decimals);

// strtod of the classic locale: leading blanks, a sign, decimal digits with
// an optional point and exponent, or hexadecimal ones after "0x", or "inf",
// "infinity", "nan"; the rest of the text is ignored. 0 when the text starts
// with no number; plus or minus HUGE_VAL past the range of a double, a zero
// of the number's sign below it.
double LeadingNumber(const char* text);

// The integer way of FixedNumberText, kept visible for its test against
// printf: the bytes of "%.*f" of `value` and the number they stand for.
struct FixedText {
  char text[24];
  int length;
  double shown;
};

// Fills `fixed` with the same bytes as "%.*f" of `value` with `decimals`
// digits after the point, and returns true, when 0 <= decimals <= 4 and
// |value| * 10^decimals < 2^53; returns false, filling nothing, otherwise
// (a larger count or value, infinity, NaN).
bool ShortFixedText(int decimals, double value, FixedText& fixed);
