// The "%.*f" text of a number made with integer arithmetic, for the short
// decimal counts of amounts and quantities: printf's conversion is the
// largest cost of writing a report's figures.
#pragma once

// What "%.*f" writes for a number in the classic locale, and the number
// that text stands for (what strtod reads back from it).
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
