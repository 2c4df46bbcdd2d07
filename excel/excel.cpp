#include "excel/excel.h"

#include <cstring>
#include <string>

#include "excel/exec_excel_command.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/lasterror.h"
#include "platform/win32/user_folders.h"

namespace {

// Makes `bstr` the 8-bit text in the ANSI code page; false on no memory.
// Pure ASCII reads the same in every code page the conversion may choose,
// so it is copied unit by unit; other texts are decoded once into a scratch
// buffer of this thread.
bool SetAnsiBstr(const char* text, BSTR* bstr) {
  size_t length = std::strlen(text);
  size_t i = 0;
  while (i < length && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == length) {
    if (!SysReAllocStringLen(bstr, nullptr, static_cast<UINT>(length))) return false;
    for (size_t k = 0; k < length; ++k) (*bstr)[k] = static_cast<OLECHAR>(text[k]);
    return true;
  }
  // One UTF-16 unit per byte at most.
  thread_local std::u16string scratch;
  if (scratch.size() < length) scratch.resize(length);
  int size = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), &scratch[0], static_cast<int>(length));
  return SysReAllocStringLen(bstr, scratch.data(), static_cast<UINT>(size > 0 ? size : 0)) != FALSE;
}

// A new BSTR of an 8-bit text in the ANSI code page; freed by the caller;
// null on no memory.
BSTR AllocAnsiBstr(const char* text) {
  BSTR bstr = nullptr;
  if (!SetAnsiBstr(text, &bstr)) {
    SysFreeString(bstr);
    return nullptr;
  }
  return bstr;
}

// A BSTR of this thread that carries one kind of argument (an address, a
// value) call after call: a call only reads its arguments, so the text's
// memory is reused rather than allocated and freed for every cell.
class CArgumentBstr {
 public:
  CArgumentBstr() = default;
  CArgumentBstr(const CArgumentBstr&) = delete;
  CArgumentBstr& operator=(const CArgumentBstr&) = delete;
  ~CArgumentBstr() { SysFreeString(m_bstr); }
  // The text as a BSTR until the next Set; null on no memory, as a new
  // BSTR would be.
  BSTR Set(const char* text) { return SetAnsiBstr(text, &m_bstr) ? m_bstr : nullptr; }

 private:
  BSTR m_bstr = nullptr;
};

thread_local CArgumentBstr t_addressBstr;
thread_local CArgumentBstr t_valueBstr;

// The object of a call's result, whose reference the caller takes over; a
// result that holds no object is cleared and gives null.
IDispatch* TakeObject(VARIANT& result) {
  if (result.vt == VT_DISPATCH) return result.pdispVal;
  VariantClear(&result);
  return nullptr;
}

void ReleaseObject(IDispatch*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

// Gets an object property: DISPATCH_PROPERTYGET, no arguments.
BOOL GetObject(IDispatch* object, LPCOLESTR name, IDispatch** value, CString& error, HRESULT* code) {
  VARIANT result;
  VariantInit(&result);
  if (!ExecExcelCall(DISPATCH_PROPERTYGET, &result, object, name, error, code, 0)) return FALSE;
  *value = TakeObject(result);
  return TRUE;
}

}  // namespace

namespace {
CString& WorkFolderSet() {
  static CString folder;
  return folder;
}
}  // namespace

void CExcel::SetWorkFolder(const CString& folder) { WorkFolderSet() = folder; }

CString CExcel::WorkFolder() { return WorkFolderSet().IsEmpty() ? GetDefaultWorkFolder() : WorkFolderSet(); }

CExcel::CExcel()
    : m_pActiveSheet(nullptr),
      m_pWorksheets(nullptr),
      m_pWorkbook(nullptr),
      m_pWorkbooks(nullptr),
      m_pApplication(nullptr) {}

CExcel::~CExcel() {
  CString error;
  CloseWorkbook(error);
  QuitExcel(error);
  // A server that refused "Close" or "Quit" still gets its references back,
  // so that no object of it outlives this one.
  if (m_pApplication) {
    ReleaseObject(m_pActiveSheet);
    ReleaseObject(m_pWorksheets);
    ReleaseObject(m_pWorkbook);
    ReleaseObject(m_pWorkbooks);
    ReleaseObject(m_pApplication);
    CoUninitialize();
  }
}

BOOL CExcel::StartExcel(CString& error) {
  m_hrFailure = S_OK;
  if (m_pApplication) return TRUE;
  CoInitialize(nullptr);

  // Without a server nothing will quit, so these two failures undo the
  // initialisation themselves: every export click would otherwise leave
  // one more on the thread.
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(u"Excel.Application", &clsid))) {
    error = "Вызов функции CLSIDFromProgID() не удался";
    CoUninitialize();
    return FALSE;
  }
  void* application = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &application)) ||
      !application) {
    error = "Программа Excel не установлена на этом компьютере или не зарегистрирована (COM, OLE) как полагается";
    CoUninitialize();
    return FALSE;
  }
  m_pApplication = static_cast<IDispatch*>(application);

  CString callError;
  if (!ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, m_pApplication, u"Visible", callError, &m_hrFailure, 1,
                     VariantFromLong(0))) {
    error = "Не удалось установить свойство Visible для MS Excel: " + callError;
    return FALSE;
  }
  if (!WorkFolderSet().IsEmpty()) {
    NotePathBytes(WorkFolderSet());
    BSTR folder = AllocAnsiBstr(WorkFolderSet());
    BOOL set = folder && ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, m_pApplication, u"DefaultFilePath", callError,
                                       &m_hrFailure, 1, VariantFromBstr(folder));
    SysFreeString(folder);
    if (!set) {
      error = "Не удалось установить свойство DefaultFilePath для MS Excel: " + callError;
      return FALSE;
    }
  }
  if (!GetObject(m_pApplication, u"Workbooks", &m_pWorkbooks, callError, &m_hrFailure)) {
    error = "Не удалось получить ссылку на коллекцию Workbooks: " + callError;
    return FALSE;
  }
  return TRUE;
}

BOOL CExcel::NewWorkbook(CString& error) {
  m_hrFailure = S_OK;
  CString callError;
  if (m_pActiveSheet && !CloseWorkbook(callError)) {
    error = "Failed to close already opened workbook: " + callError;
    return FALSE;
  }

  VARIANT result;
  VariantInit(&result);
  if (!ExecExcelCall(DISPATCH_METHOD, &result, m_pWorkbooks, u"Add", callError, &m_hrFailure, 0)) {
    error = "Failed to create a new Excel workbook: " + callError;
    return FALSE;
  }
  m_pWorkbook = TakeObject(result);

  // A failure from here on gives the references back at once: no workbook
  // counts as open, and Quit closes the one the server made.
  if (!GetObject(m_pWorkbook, u"Worksheets", &m_pWorksheets, callError, &m_hrFailure)) {
    error = "Не удалось получить ссылку на коллекцию рабочих листов Excel: " + callError;
    ReleaseObject(m_pWorkbook);
    return FALSE;
  }
  // The application's active sheet: the workbook just added is the active one.
  if (!GetObject(m_pApplication, u"ActiveSheet", &m_pActiveSheet, callError, &m_hrFailure)) {
    error = "Не удалось получить ссылку на активный рабочий лист Excel: " + callError;
    ReleaseObject(m_pWorksheets);
    ReleaseObject(m_pWorkbook);
    return FALSE;
  }
  if (!m_pActiveSheet) {
    ReleaseObject(m_pWorksheets);
    ReleaseObject(m_pWorkbook);
    return FALSE;
  }
  return TRUE;
}

BOOL CExcel::CloseWorkbook(CString& error) {
  m_hrFailure = S_OK;
  if (!m_pActiveSheet) return TRUE;
  VARIANT saveChanges;
  VariantInit(&saveChanges);
  saveChanges.vt = VT_BOOL;
  saveChanges.boolVal = VARIANT_FALSE;
  CString callError;
  // DISPATCH_PROPERTYGET, as the workbook's Close has always been called.
  if (!ExecExcelCall(DISPATCH_PROPERTYGET, nullptr, m_pWorkbook, u"Close", callError, &m_hrFailure, 1, saveChanges)) {
    error = "Не удалось закрыть файл Excel: " + callError;
    return FALSE;
  }
  ReleaseObject(m_pActiveSheet);
  ReleaseObject(m_pWorksheets);
  ReleaseObject(m_pWorkbook);
  m_strFileName.Empty();
  m_nRangeId = DISPID_UNKNOWN;
  m_nValueId = DISPID_UNKNOWN;
  return TRUE;
}

BOOL CExcel::QuitExcel(CString& error) {
  m_hrFailure = S_OK;
  if (!m_pApplication) return TRUE;
  CString callError;
  if (!CloseWorkbook(callError)) {
    error = callError;
    return FALSE;
  }
  if (!ExecExcelCall(DISPATCH_METHOD, nullptr, m_pApplication, u"Quit", callError, &m_hrFailure, 0)) {
    error = "Не удалось откправить команду на закрытие Excel: " + callError;
    return FALSE;
  }
  ReleaseObject(m_pWorkbooks);
  ReleaseObject(m_pApplication);
  CoUninitialize();
  return TRUE;
}

CString CExcel::CellName(int column, int row) {
  char name[16];
  int n = 0;
  if (column < 26) {
    name[n++] = static_cast<char>('A' + column);
  } else {
    name[n++] = static_cast<char>('A' - 1 + column / 26);
    name[n++] = static_cast<char>('A' + column % 26);
  }
  char digits[12];
  int d = 0;
  unsigned int number = static_cast<unsigned int>(row) + 1;
  do {
    digits[d++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (d > 0) name[n++] = digits[--d];
  return CString(name, n);
}

CString CExcel::HeaderRowAddress(int lastColumn) { return CellName(0, 0) + ":" + CellName(lastColumn, 0); }

IDispatch* CExcel::GetRange(const CString& address, CString& error) {
  m_hrFailure = S_OK;
  if (!m_pApplication) {
    error = "Не запущен сервер Excel";
    return nullptr;
  }
  if (!m_pActiveSheet) {
    error = "Не открыта рабочая книга Excel";
    return nullptr;
  }
  BSTR text = t_addressBstr.Set(address);
  VARIANT result;
  VariantInit(&result);
  CString callError;
  BOOL ok = (m_nRangeId != DISPID_UNKNOWN ||
             LookUpExcelMember(m_pActiveSheet, u"Range", &m_nRangeId, callError, &m_hrFailure)) &&
            InvokeExcelMember(DISPATCH_PROPERTYGET, &result, m_pActiveSheet, m_nRangeId, u"Range", callError,
                              &m_hrFailure, 1, VariantFromBstr(text));
  if (!ok) {
    error = "Не удалось получить ссылку на диапазон, содержащий ячейку Excel: " + callError;
    return nullptr;
  }
  return TakeObject(result);
}

BOOL CExcel::SetRangeText(const CString& address, const CString& text, CString& error) {
  m_hrFailure = S_OK;
  CString callError;
  IDispatch* range = GetRange(address, callError);
  if (!range) {
    error = "Не удалось прочитать диапазон использованных ячеек Excel: " + callError;
    return FALSE;
  }
  // Only the first "=" goes: the value must never be taken for a formula.
  const char* value = text;
  if (*value == '=') ++value;
  BSTR bstr = t_valueBstr.Set(value);
  BOOL ok =
      (m_nValueId != DISPID_UNKNOWN || LookUpExcelMember(range, u"Value", &m_nValueId, callError, &m_hrFailure)) &&
      InvokeExcelMember(DISPATCH_PROPERTYPUT, nullptr, range, m_nValueId, u"Value", callError, &m_hrFailure, 1,
                        VariantFromBstr(bstr));
  range->Release();
  if (!ok) {
    error = "Не удалось записать диапазон использованных ячеек Excel: " + callError;
    return FALSE;
  }
  return TRUE;
}

BOOL CExcel::SetCellText(int column, int row, const CString& text, CString& error) {
  return SetRangeText(CellName(column, row), text, error);
}

BOOL CExcel::FormatHeaderRange(const CString& address, CString& error) {
  m_hrFailure = S_OK;
  CString callError;
  IDispatch* range = GetRange(address, callError);
  if (!range) {
    error = "Не удалось получить ссылку на указанный диапазо ячеек Excel: " + callError;
    return FALSE;
  }
  IDispatch* font = nullptr;
  if (!GetObject(range, u"Font", &font, callError, &m_hrFailure)) {
    error = "Не удалось получить ссылку на шрифт диапазона ячеек Excel: " + callError;
    range->Release();
    return FALSE;
  }

  BSTR fontName = SysAllocString(u"Calibri");
  struct {
    LPCOLESTR name;
    VARIANT value;
  } const properties[] = {
      {u"Name", VariantFromBstr(fontName)},
      {u"Bold", VariantFromLong(1)},
      {u"Italic", VariantFromLong(0)},
      {u"Underline", VariantFromLong(-4142)},  // no underline
      {u"Strikethrough", VariantFromLong(0)},
      {u"Color", VariantFromLong(0xC80000)},  // red in the low byte: blue 200, a dark blue
      {u"Size", VariantFromLong(12)},
  };
  BOOL ok = TRUE;
  for (const auto& property : properties) {
    if (!ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, font, property.name, callError, &m_hrFailure, 1,
                       property.value)) {
      error = "Не удалось установить свойство шрифта Excel: " + callError;
      ok = FALSE;
      break;
    }
  }
  SysFreeString(fontName);
  if (font) font->Release();
  range->Release();
  return ok;
}

BOOL CExcel::FormatHeaderRow(int lastColumn, CString& error) {
  return FormatHeaderRange(HeaderRowAddress(lastColumn), error);
}

BOOL CExcel::SetColumnWidth(int column, int width, CString& error) {
  m_hrFailure = S_OK;
  CString callError;
  IDispatch* range = GetRange(CellName(column, 0), callError);
  if (!range) {
    error = "Failed to retrieve a pointer to the column range object: " + callError;
    return FALSE;
  }
  LONG columnWidth = static_cast<LONG>(width * 0.3175 / 72);
  BOOL ok = ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, range, u"ColumnWidth", callError, &m_hrFailure, 1,
                          VariantFromLong(columnWidth));
  range->Release();
  if (!ok) {
    error = "Failed to specify Excel column width: " + callError;
    return FALSE;
  }
  return TRUE;
}

namespace {

BOOL SomethingAt(const CString& path) {
  WIN32_FIND_DATAA found;
  SetLastError(0);
  HANDLE search = FindFirstFileA(path, &found);
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(search);
  return TRUE;
}

}  // namespace

BOOL CExcel::SaveAs(const CString& path, CString& error, ExistingFile existing) {
  m_hrFailure = S_OK;
  if (!m_pActiveSheet) {
    error = "Nothing to save";
    return FALSE;
  }
  if (path.IsEmpty()) {
    error = "The name of the file to save not specified";
    return FALSE;
  }
  BOOL replace = existing == ExistingFile::Replace;
  if (!replace && SomethingAt(path)) {
    error.Format("File \"%s\" already exists", path.GetString());
    return FALSE;
  }
  CString callError;
  // With its alerts off the instance replaces a file without asking; on,
  // it refuses one, even one that appears while the workbook is written.
  VARIANT alertsOff = VariantFromLong(0);
  BOOL ok = !replace || ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, m_pApplication, u"DisplayAlerts", callError,
                                      &m_hrFailure, 1, alertsOff);
  if (ok) {
    // The server writes the file under exactly these bytes, UTF-8 or not.
    NotePathBytes(path);
    BSTR bstr = AllocAnsiBstr(path);
    ok = ExecExcelCall(DISPATCH_METHOD, nullptr, m_pWorkbook, u"SaveAs", callError, &m_hrFailure, 1,
                       VariantFromBstr(bstr));
    SysFreeString(bstr);
  }
  if (replace) {
    CString ignored;
    ExecExcelCall(DISPATCH_PROPERTYPUT, nullptr, m_pApplication, u"DisplayAlerts", ignored, nullptr, 1,
                  VariantFromLong(1));
  }
  if (!ok) {
    if (!replace && SomethingAt(path)) {
      // The text says what happened; the call's code adds nothing to it.
      error.Format("File \"%s\" already exists", path.GetString());
      m_hrFailure = S_OK;
    } else
      error = "Не удалось сохранить файл Excel: " + callError;
    return FALSE;
  }
  m_strFileName = path;
  return TRUE;
}
