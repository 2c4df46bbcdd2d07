// The note after a bare system code: the description of a Russian system
// and the path concerned; every other message stays as it is.
#include <gtest/gtest.h>

#include <string>

#include "export/system_error_note.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(SystemErrorNoteTest, ABareWin32CodeGetsItsDescriptionAndPath) {
  TempFolder folder;
  const std::string file = folder.Path("report.xlsx");
  const std::string call = "Функция IDispatch::Invoke(\"SaveAs\"=0000011c) вернула ошибку ";
  struct Case {
    std::string message, path, expected;
  };
  const Case cases[] = {
      // A missing folder is named, not the file in it.
      {call + "0x80070003", folder.Path("нет-такой/report.xlsx"),
       call + "0x80070003 (системе не удаётся найти указанный путь: " + folder.Path("нет-такой") + ")"},
      // A folder open to this user: the file is what was refused.
      {call + "0x80070005", file, call + "0x80070005 (отказано в доступе: " + file + ")"},
      {call + "0x80070070", file, call + "0x80070070 (недостаточно места на диске: " + file + ")"},
      {call + "0x800700df", file,
       call + "0x800700df (размер файла превышает допустимый предел, и файл не может быть сохранён: " + file + ")"},
      // No file concerned: the description alone.
      {call + "0x8007000e", "", call + "0x8007000e (недостаточно памяти для завершения операции)"},
      // Not a Win32 code, a code the system does not describe, a code
      // inside the text: unchanged.
      {call + "0x80004005", file, call + "0x80004005"},
      {call + "0x80070999", file, call + "0x80070999"},
      {"0x80070003 в начале", file, "0x80070003 в начале"},
      {"File \"" + file + "\" already exists", file, "File \"" + file + "\" already exists"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(WithSystemErrorNote(c.message.c_str(), c.path.c_str()).GetString()), c.expected)
        << c.message;
}

}  // namespace
