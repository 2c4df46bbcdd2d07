// The note after a failure that carries a Win32 code: the description of a
// Russian system and the path concerned; every other failure's message
// stays as it is. The code travels beside the text: what the text says is
// not read.
#include <gtest/gtest.h>

#include <string>

#include "export/system_error_note.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(SystemErrorNoteTest, AWin32CodeGetsItsDescriptionAndPath) {
  TempFolder folder;
  const std::string file = folder.Path("report.xlsx");
  const std::string call = "Функция IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку ";
  struct Case {
    std::string message;
    HRESULT code;
    std::string path, expected;
  };
  const Case cases[] = {
      // A missing folder is named, not the file in it.
      {call + "0x80070003", static_cast<HRESULT>(0x80070003), folder.Path("нет-такой/report.xlsx"),
       call + "0x80070003 (системе не удаётся найти указанный путь: " + folder.Path("нет-такой") + ")"},
      // A folder open to this user: the file is what was refused.
      {call + "0x80070005", static_cast<HRESULT>(0x80070005), file,
       call + "0x80070005 (отказано в доступе: " + file + ")"},
      {call + "0x80070070", static_cast<HRESULT>(0x80070070), file,
       call + "0x80070070 (недостаточно места на диске: " + file + ")"},
      {call + "0x800700df", static_cast<HRESULT>(0x800700df), file,
       call + "0x800700df (размер файла превышает допустимый предел, и файл не может быть сохранён: " + file + ")"},
      // No file concerned: the description alone.
      {call + "0x8007000e", E_OUTOFMEMORY, "", call + "0x8007000e (недостаточно памяти для завершения операции)"},
      // The code, not the text: a server's exception (0x80020009 in the
      // text) that carries a Win32 code, and a text that goes on after
      // the code (a cell's place).
      {call + "0x80020009", static_cast<HRESULT>(0x80070070), "",
       call + "0x80020009 (недостаточно места на диске)"},
      {call + "0x80070070 (ячейка B2)", static_cast<HRESULT>(0x80070070), "",
       call + "0x80070070 (ячейка B2) (недостаточно места на диске)"},
      // Not a Win32 code, a code the system does not describe, no code:
      // unchanged, whatever the text ends in.
      {call + "0x80004005", E_FAIL, file, call + "0x80004005"},
      {call + "0x80070999", static_cast<HRESULT>(0x80070999), file, call + "0x80070999"},
      {call + "0x80070003", S_OK, file, call + "0x80070003"},
      {call + "0x80070003", static_cast<HRESULT>(0x00070003), file, call + "0x80070003"},
      {"File \"" + file + "\" already exists", S_OK, file, "File \"" + file + "\" already exists"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(WithSystemErrorNote(c.message.c_str(), c.code, c.path.c_str()).GetString()), c.expected)
        << c.message;
}

}  // namespace
