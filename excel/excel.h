// CExcel: one hidden spreadsheet instance ("Excel.Application") with the
// single workbook an export fills.
//
// Calling order: construct; StartExcel; NewWorkbook; the cell, font, width
// operations and SaveAs; CloseWorkbook (also on every early exit after a
// successful NewWorkbook); destructor, which quits the instance quietly.
// Every operation that can fail returns FALSE and leaves its text in
// `error`, its own prefix ahead of the text of the call below.
//
// Each non-null pointer holds exactly one reference. CloseWorkbook and
// QuitExcel release them; a NewWorkbook that fails after "Add" gives back at
// once what it took, and the destructor releases whatever a refused Close or
// Quit left held. One thread (the user-interface thread) uses the
// object; it initialises COM there in StartExcel.
#pragma once

#include "platform/com/com.h"
#include "platform/win32/cstring.h"
#include "platform/win32/file_replace.h"

class CExcel {
 public:
  CExcel();
  virtual ~CExcel();
  CExcel(const CExcel&) = delete;
  CExcel& operator=(const CExcel&) = delete;

  // The folder where the workbooks of the instances started from now on
  // keep their data until SaveAs (the instance's "DefaultFilePath"): the
  // folder of the file they are to be saved as, when the caller knows it
  // before the rows are written, so that the disk that takes the workbook
  // is the one the data needs. Empty: the server's own, GetDefaultWorkFolder.
  static void SetWorkFolder(const CString& folder);
  // The folder set, else GetDefaultWorkFolder.
  static CString WorkFolder();

  // Starts the hidden instance; succeeds at once when it is started.
  BOOL StartExcel(CString& error);
  // Makes a new, empty workbook the current one (closing an open one first).
  BOOL NewWorkbook(CString& error);
  // Closes the current workbook without saving; succeeds when none is open.
  BOOL CloseWorkbook(CString& error);
  // Closes the workbook and shuts the instance down; succeeds when it is not
  // started. The destructor calls it.
  BOOL QuitExcel(CString& error);

  // A1 address of a zero-based column (0 to 701) and row.
  static CString CellName(int column, int row);
  // "A1:" followed by the address of the last column in row 0.
  static CString HeaderRowAddress(int lastColumn);

  // The range object of an address, with one reference for the caller;
  // null on failure.
  IDispatch* GetRange(const CString& address, CString& error);
  // Writes the text into every cell of the range; a leading "=" is dropped
  // so that the value never becomes a formula.
  BOOL SetRangeText(const CString& address, const CString& text, CString& error);
  BOOL SetCellText(int column, int row, const CString& text, CString& error);
  // The header font: Calibri, bold, 12 points, dark blue.
  BOOL FormatHeaderRange(const CString& address, CString& error);
  BOOL FormatHeaderRow(int lastColumn, CString& error);
  // `width` in the callers' units: the column receives width * 0.3175 / 72.
  BOOL SetColumnWidth(int column, int width, CString& error);
  // Saves under a path where no file stands yet, or, when the person agreed
  // to replace the file there, over it (the older file stays whole until
  // the new one takes its place).
  BOOL SaveAs(const CString& path, CString& error, ExistingFile existing = ExistingFile::Refuse);

  // The code beside the text of the last operation's failure: the HRESULT
  // of the automation call that failed (ExecExcelCall), S_OK when the last
  // operation succeeded or failed before any call.
  HRESULT GetFailureCode() const { return m_hrFailure; }

 protected:
  IDispatch* m_pActiveSheet;
  IDispatch* m_pWorksheets;
  IDispatch* m_pWorkbook;
  IDispatch* m_pWorkbooks;
  IDispatch* m_pApplication;
  CString m_strFileName;  // the path of the last SaveAs; emptied on close
  // The ids of the two members every cell calls, the sheet's "Range" and a
  // range's "Value" (the same for every range of the server), looked up
  // with the first cell of a workbook; DISPID_UNKNOWN until then.
  DISPID m_nRangeId = DISPID_UNKNOWN;
  DISPID m_nValueId = DISPID_UNKNOWN;
  HRESULT m_hrFailure = S_OK;
};
