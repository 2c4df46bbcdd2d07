// The period of `brevan export`: the dates, months and named periods of its
// command line, put into the main dialog's two pickers, where the export
// handler reads them.
#pragma once

#include <string>

#include "app/default_period.h"
#include "app/export_options.h"

class CBrevanDlg;

// A date in a form the command line takes (platform/win32/date_forms.h:
// YYYY-MM-DD or DD.MM.YYYY), a real calendar date.
bool ParseDate(const std::string& text, CalendarDay* date);
// YYYY-MM.
bool ParseMonth(const std::string& text, int* year, int* month);

// Puts the period that `options` name (--period, else --month, then --from
// and --to over them) into the dialog's pickers; a bound the options leave
// out keeps the dialog's own. `first` and `last` receive the days the
// pickers then hold. False with the mistake: a period, month or date that
// is none, a day the pickers cannot hold (outside 1970 to 3000), or a
// --from or --to that puts the first day after the last.
bool SetPeriod(CBrevanDlg& dialog, const ExportOptions& options, CalendarDay* first, CalendarDay* last,
               std::string* mistake);

// The local day a picker of the dialog holds.
CalendarDay PickerDay(CBrevanDlg& dialog, int id);

// dd.mm.yyyy.
std::string DayText(const CalendarDay& day);
