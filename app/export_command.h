// `brevan export`: one report made without a display, for scheduled jobs.
//
//   brevan export purchases|sales|expenses [--from DATE] [--to DATE]
//          [--month YYYY-MM] [--period NAME] [--output PATH] [--overwrite]
//          [--folder DIR] [--open] [--timeout SECONDS]
//
// (app/export_options.h reads it, app/export_period.h and
// app/export_output.h turn it into the period and the file, and
// app/export_usage.h is its help.)
//
// It runs the export button's own handler on the main dialog made without
// a display, with the console desktop: the pickers hold the dates, the save
// dialog is answered with the output path, messages go to stderr. Nothing
// is written in the shop folder (the period is not stored).
//
// Exit status: 0 saved (one line on stdout: the file, its data rows and the
// period, "PATH: N строк за 01.03.2024–31.03.2024"),
// 1 a failure of the run or an existing file without --overwrite, 2 a bad
// command line, 3 no data in the period, 130 / 143 interrupted by SIGINT /
// SIGTERM before a workbook was in place (the output path as it was; a
// workbook saved before the signal was handled stays, with status 0).
#pragma once

// `argc`/`argv` are the arguments after "export".
int RunExportCommand(int argc, char** argv);
