// The C library's errno values as Windows codes: every value has the code
// that means the same, and every code a description of its own.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/lasterror.h"

namespace {

TEST(ErrnoCodesTest, TheFileSystemsFailuresKeepTheirMeaning) {
  // Symptom: each of these became ERROR_INVALID_PARAMETER, "Параметр
  // задан неверно.".
  const struct {
    int err;
    DWORD code;
    const char* text;
  } cases[] = {
      {ELOOP, 1921, "Системе не удаётся разрешить имя файла."},
      {EIO, 1117, "Запрос не был выполнен из-за ошибки ввода/вывода на устройстве."},
      {EXDEV, 17, "Системе не удаётся переместить файл на другой диск."},
      {ESTALE, 10070, "Ссылка на дескриптор файла больше не доступна."},
      {EBUSY, 170, "Требуемый ресурс занят."},
      {ETXTBSY, 32, "Процесс не может получить доступ к файлу, так как этот файл занят другим процессом."},
      {EOPNOTSUPP, 50, "Запрос не поддерживается."},
      {EUCLEAN, 1392, "Файл или папка повреждены. Чтение невозможно."},
      {EMLINK, 1142, "Попытка создать больше ссылок на файл, чем поддерживается файловой системой."},
      {EFBIG, 223, "Размер файла превышает допустимый предел, и файл не может быть сохранён."},
      // the ones that had their code already
      {ENOENT, 2, "Не удаётся найти указанный файл."},
      {EACCES, 5, "Отказано в доступе."},
      {ENOSPC, 112, "Недостаточно места на диске."},
      {EINVAL, 87, "Параметр задан неверно."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, Win32ErrorFromErrno(c.err)) << strerrorname_np(c.err);
    EXPECT_STREQ(c.text, SystemErrorText(Win32ErrorFromErrno(c.err))) << strerrorname_np(c.err);
  }
}

TEST(ErrnoCodesTest, EveryErrnoValueHasACodeWithItsOwnDescription) {
  const std::string invalid = SystemErrorText(ERROR_INVALID_PARAMETER);
  int known = 0;
  for (int err = 1; err < 256; ++err) {
    const char* name = strerrorname_np(err);
    if (!name) continue;  // no such errno value
    ++known;
    DWORD code = Win32ErrorFromErrno(err);
    // Only an argument that is wrong, or a process that is not there (as
    // OpenProcess says), reads as a wrong parameter.
    if (err == EINVAL || err == EDOM || err == ESRCH) {
      EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), code) << name;
      continue;
    }
    EXPECT_NE(static_cast<DWORD>(ERROR_INVALID_PARAMETER), code) << name;
    EXPECT_NE(invalid, SystemErrorText(code)) << name << " -> " << code;
  }
  EXPECT_GT(known, 120);
}

}  // namespace
