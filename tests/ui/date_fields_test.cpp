// The date picker's keyboard editing without a display: key sequences as a
// person types them, and what the picker shows and holds after them.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/date_fields.h"

namespace {

// Keys: digits and "." as typed; "<" ">" Left and Right, "^" "v" Up and
// Down, "H" "E" Home and End, "|" the picker losing the focus.
void Press(DateFields& fields, const std::string& keys) {
  for (char key : keys) {
    if (key >= '0' && key <= '9') fields.TypeDigit(key - '0');
    else if (key == '.') fields.TypeSeparator();
    else if (key == '<') fields.MoveLeft();
    else if (key == '>') fields.MoveRight();
    else if (key == '^') fields.Step(+1);
    else if (key == 'v') fields.Step(-1);
    else if (key == 'H') fields.Home();
    else if (key == 'E') fields.End();
    else if (key == '|') fields.Leave();
  }
}

std::string Held(const DateFields& f) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", f.day(), f.month(), f.year());
  return text;
}

TEST(DateFieldsTest, KeysEditTheFieldsAsTheWindowsPickerDoes) {
  struct Case {
    const char* held;  // the picker's date before, DD.MM.YYYY
    const char* keys;
    const char* shown;
    const char* heldAfter;
    DateFields::Field focused;
  };
  const Case cases[] = {
      // A whole date typed, with or without separators, one or two digits.
      {"15.01.2024", "03052023", "03.05.2023", "03.05.2023", DateFields::Year},
      {"15.01.2024", "03.05.2023", "03.05.2023", "03.05.2023", DateFields::Year},
      {"15.01.2024", "5.3.2023", "05.03.2023", "05.03.2023", DateFields::Year},
      {"15.01.2024", "1.2.2023", "01.02.2023", "01.02.2023", DateFields::Year},
      {"15.01.2024", "31.12.1999", "31.12.1999", "31.12.1999", DateFields::Year},
      // A year counts when its four digits are there, or when the field is
      // left after one or two: the window of 1930 to 2029 completes them;
      // three digits are dropped.
      {"15.01.2024", "01012", "01.01.2", "01.01.2024", DateFields::Year},
      {"15.01.2024", "01.01.202", "01.01.202", "01.01.2024", DateFields::Year},
      {"15.01.2024", "01.01.202|", "01.01.2024", "01.01.2024", DateFields::Year},
      {"15.01.2024", "01.01.2|", "01.01.2002", "01.01.2002", DateFields::Year},
      {"15.01.2024", "01.01.2>5", "01.01.5", "01.01.2002", DateFields::Year},
      {"15.01.2024", "01.01.29|", "01.01.2029", "01.01.2029", DateFields::Year},
      {"15.01.2024", "01.01.99<", "01.01.1999", "01.01.1999", DateFields::Month},
      {"15.01.2024", "01.01.00|", "01.01.2000", "01.01.2000", DateFields::Year},
      {"15.01.2024", "01.01.30|", "01.01.2024", "01.01.2024", DateFields::Year},  // 1930: before 1970
      // Keys after a complete date do not pile up.
      {"15.01.2024", "02.07.20261", "02.07.1", "02.07.2026", DateFields::Year},
      // A year outside 1970 to 3000 is not taken.
      {"15.01.2024", "01.01.1969", "01.01.2024", "01.01.2024", DateFields::Year},
      {"15.01.2024", "01.01.3001", "01.01.2024", "01.01.2024", DateFields::Year},
      // Never an impossible date: the day fits the month, and the day typed
      // comes back when the month allows it.
      {"15.01.2024", "31.02.2024", "29.02.2024", "29.02.2024", DateFields::Year},
      {"15.01.2024", "31.02.2023", "28.02.2023", "28.02.2023", DateFields::Year},
      {"15.02.2024", "31", "29.02.2024", "29.02.2024", DateFields::Month},
      {"15.02.2024", "3103", "31.03.2024", "31.03.2024", DateFields::Year},
      {"29.02.2024", ">>2023", "28.02.2023", "28.02.2023", DateFields::Year},
      {"29.02.2024", ">>20232024", "29.02.2024", "29.02.2024", DateFields::Year},
      // A digit that cannot begin two fills the field alone; one that
      // would make too much begins the field afresh; 00 is no day.
      {"15.01.2024", "4", "04.01.2024", "04.01.2024", DateFields::Month},
      {"15.01.2024", "35", "05.01.2024", "05.01.2024", DateFields::Month},
      {"15.01.2024", ">2", "15.02.2024", "15.02.2024", DateFields::Year},
      {"15.01.2024", ">13", "15.03.2024", "15.03.2024", DateFields::Year},
      {"15.01.2024", "00", "0.01.2024", "15.01.2024", DateFields::Day},
      // Left, Right, Up, Down, Home, End.
      {"15.01.2024", "<", "15.01.2024", "15.01.2024", DateFields::Day},
      {"15.01.2024", ">>>", "15.01.2024", "15.01.2024", DateFields::Year},
      {"15.01.2024", ">><", "15.01.2024", "15.01.2024", DateFields::Month},
      {"15.01.2024", "^^", "17.01.2024", "17.01.2024", DateFields::Day},
      {"31.01.2024", "^", "01.01.2024", "01.01.2024", DateFields::Day},
      {"01.03.2024", "v", "31.03.2024", "31.03.2024", DateFields::Day},
      {"31.01.2024", ">^", "29.02.2024", "29.02.2024", DateFields::Month},
      // Stepping the month or the year keeps the day shown.
      {"31.01.2024", ">^^", "29.03.2024", "29.03.2024", DateFields::Month},
      {"29.02.2024", ">>^v", "28.02.2024", "28.02.2024", DateFields::Year},
      {"31.01.2024", ">E", "31.12.2024", "31.12.2024", DateFields::Month},
      {"15.12.2024", ">^", "15.01.2024", "15.01.2024", DateFields::Month},
      {"15.01.2024", ">v", "15.12.2024", "15.12.2024", DateFields::Month},
      {"15.01.2024", ">>^", "15.01.2025", "15.01.2025", DateFields::Year},
      {"15.01.3000", ">>^", "15.01.3000", "15.01.3000", DateFields::Year},
      {"15.01.1970", ">>v", "15.01.1970", "15.01.1970", DateFields::Year},
      {"15.02.2024", "E", "29.02.2024", "29.02.2024", DateFields::Day},
      {"15.02.2024", "H", "01.02.2024", "01.02.2024", DateFields::Day},
      {"15.02.2024", ">E", "15.12.2024", "15.12.2024", DateFields::Month},
      {"15.02.2024", ">H", "15.01.2024", "15.01.2024", DateFields::Month},
      // Up in the middle of typing a field ends the typing first.
      {"15.01.2024", ">>20^", "15.01.2025", "15.01.2025", DateFields::Year},
  };
  for (const Case& c : cases) {
    DateFields fields;
    int d = 0, m = 0, y = 0;
    std::sscanf(c.held, "%d.%d.%d", &d, &m, &y);
    fields.SetDate(y, m, d);
    Press(fields, c.keys);
    EXPECT_EQ(fields.Text(), c.shown) << c.held << " + " << c.keys;
    EXPECT_EQ(Held(fields), c.heldAfter) << c.held << " + " << c.keys;
    EXPECT_EQ(fields.focused(), c.focused) << c.held << " + " << c.keys;
  }
}

TEST(DateFieldsTest, APastedWholeDateIsTakenAndAnythingElseIsNot) {
  struct Case {
    const char* text;
    const char* held;  // after, from 15.01.2024
  };
  const Case cases[] = {
      {"03.05.2023", "03.05.2023"},  {"3.5.2023", "03.05.2023"},    {" 03/05/2023\n", "03.05.2023"},
      {"03-05-2023", "03.05.2023"},  {"2023-05-03", "03.05.2023"},  {"29.02.2024", "29.02.2024"},
      {"29.02.2023", "15.01.2024"},  {"32.01.2024", "15.01.2024"},  {"01.13.2024", "15.01.2024"},
      {"01.01.1969", "15.01.2024"},  {"01.01.3001", "15.01.2024"},  {"01.01.24", "01.01.2024"},
      {"5.3.29", "05.03.2029"},      {"05.03.30", "15.01.2024"},    {"05.03.99", "05.03.1999"},
      {"05.03.00", "05.03.2000"},    {"05.03.024", "15.01.2024"},
      {"01.01.2024 12:00", "15.01.2024"}, {"1.1", "15.01.2024"}, {"03.05-2023", "15.01.2024"},
      {"", "15.01.2024"},            {"завтра", "15.01.2024"},      {"2023-5-3", "03.05.2023"},
  };
  for (const Case& c : cases) {
    DateFields fields;
    fields.SetDate(2024, 1, 15);
    bool changed = fields.Paste(c.text);
    EXPECT_EQ(Held(fields), c.held) << c.text;
    EXPECT_EQ(changed, std::string(c.held) != "15.01.2024") << c.text;
    EXPECT_EQ(fields.TakeRefusal(), !changed) << c.text << ": a paste not taken is told";
    EXPECT_FALSE(fields.TakeRefusal()) << c.text;
  }
}

// The model's date replaces what is shown only when it is another date, so
// that the echo of the picker's own change does not end the typing.
TEST(DateFieldsTest, TheSameDateFromTheModelKeepsTheTyping) {
  DateFields fields;
  fields.SetDate(2024, 1, 15);
  Press(fields, "01.01.20");
  fields.SetDate(2024, 1, 1);
  EXPECT_EQ(fields.Text(), "01.01.20");
  fields.SetDate(2025, 6, 1);
  EXPECT_EQ(fields.Text(), "01.06.2025");
}

}  // namespace
