/*
 * Turns the period options into days held by the dialog's two date pickers. SetPeriod has
 * SetPickers work out the bounds and write them, then reads both pickers back, so a bound the
 * options leave out comes from the dialog itself. The order of the two days is checked only after
 * that, because one may be given and the other not. A failure returns false with its text in
 * mistake.
 */
#include "app/export_period.h"

#include <cstdio>

#include "app/brevan_dlg.h"
#include "app/resource.h"
#include "platform/ui/window_object.h"
#include "platform/win32/ctime.h"
#include "platform/win32/date_forms.h"

bool ParseDate(const std::string& text, CalendarDay* date) {
  return ParseDateText(text, kCommandLineDate, &date->year, &date->month, &date->day);
}

bool ParseMonth(const std::string& text, int* year, int* month) {
  CalendarDay date;
  // A first day is appended so that the date parser can check the month: 2024-03 is parsed as
  // 2024-03-01. The outputs are written only on success.
  if (!ParseDate(text + "-01", &date)) return false;
  *year = date.year;
  *month = date.month;
  return true;
}

namespace {

// Puts the day (at local noon, as the picker holds a moment) into a picker
// of the dialog; false when the picker cannot hold it.
bool SetPicker(CBrevanDlg& dialog, int id, const CalendarDay& date) {
  CTime moment(date.year, date.month, date.day, 12, 0, 0);
  return moment.GetTime() != -1 && SetPickerTime(::GetDlgItem(dialog.m_hWnd, id), moment.GetTime());
}

bool IsBefore(const CalendarDay& a, const CalendarDay& b) {
  // The first field that differs decides: 31.01.2024 is before 01.02.2024 because the years are
  // equal and month 1 is less than 2. Equal days give false, so a period of one day passes the
  // check in SetPeriod.
  return a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day < b.day;
}

// The period of the command line, put into the dialog's pickers, the
// dialog's own period kept where it names none.
bool SetPickers(CBrevanDlg& dialog, const ExportOptions& options, std::string* mistake) {
  CalendarDay first, last;
  bool hasFirst = false, hasLast = false;
  if (!options.period.empty()) {
    if (!NamedPeriod(options.period, CTime::GetCurrentTime().GetTime(), &first, &last)) {
      *mistake = "--period: неизвестный период: " + options.period + " (" + kNamedPeriods + ")";
      return false;
    }
    hasFirst = hasLast = true;
  } else if (!options.month.empty()) {
    int year = 0, month = 0;
    if (!ParseMonth(options.month, &year, &month)) {
      *mistake = "--month: не месяц (ГГГГ-ММ): " + options.month;
      return false;
    }
    MonthDays(year, month, &first, &last);
    hasFirst = hasLast = true;
  }
  const struct {
    const std::string& text;
    const char* name;
    CalendarDay* date;
    bool* has;
  } dates[] = {{options.from, "--from", &first, &hasFirst}, {options.to, "--to", &last, &hasLast}};
  // The rows point at the same first and last that a named period or month has filled, so a given
  // date replaces just its own bound: with --month 2024-03 and --to 2024-03-15, last becomes 15
  // March and first stays as the month gave it.
  for (const auto& d : dates) {
    if (d.text.empty()) continue;
    if (!ParseDate(d.text, d.date)) {
      *mistake = std::string(d.name) + ": не дата (" + DateFormsText(kCommandLineDate) + "): " + d.text;
      return false;
    }
    *d.has = true;
  }
  // A bound that nothing named counts as held, and its picker is not touched.
  bool firstHeld = !hasFirst || SetPicker(dialog, IDC_DATE_FROM, first);
  bool lastHeld = !hasLast || SetPicker(dialog, IDC_DATE_TO, last);
  if (!firstHeld || !lastHeld) {
    std::string option = !options.period.empty() ? "--period" : !options.month.empty() ? "--month" : !firstHeld ? "--from" : "--to";
    std::string given = !options.period.empty() ? options.period
                        : !options.month.empty() ? options.month
                        : !firstHeld           ? options.from
                                               : options.to;
    *mistake = option + ": дата вне 1970–3000 годов: " + given;
    return false;
  }
  return true;
}

}  // namespace

CalendarDay PickerDay(CBrevanDlg& dialog, int id) {
  // CTime splits the moment in local time, matching the local noon that SetPicker writes, so the
  // same calendar day comes back.
  CTime moment(::GetDlgItem(dialog.m_hWnd, id)->time);
  return CalendarDay{moment.GetYear(), moment.GetMonth(), moment.GetDay()};
}

std::string DayText(const CalendarDay& day) {
  char text[16];
  // A date such as 01.03.2024 takes 10 characters and the terminator, which fits the 16 bytes.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", day.day, day.month, day.year);
  return text;
}

bool SetPeriod(CBrevanDlg& dialog, const ExportOptions& options, CalendarDay* first, CalendarDay* last,
               std::string* mistake) {
  if (!SetPickers(dialog, options, mistake)) return false;
  *first = PickerDay(dialog, IDC_DATE_FROM);
  *last = PickerDay(dialog, IDC_DATE_TO);
  // The dialog lets the first day lie after the last; a date given here
  // that does so is named as the mistake instead of reporting no data.
  if ((!options.from.empty() || !options.to.empty()) && IsBefore(*last, *first)) {
    *mistake = (options.from.empty() ? "начало периода окна (" : "--from (") + DayText(*first) + ") позже " +
               (options.to.empty() ? "конца периода окна (" : "--to (") + DayText(*last) + ")";
    return false;
  }
  return true;
}
