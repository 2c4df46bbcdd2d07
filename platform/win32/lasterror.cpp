/*
 * Keeps one error code per thread and translates errno values to Win32 codes and Win32 codes to
 * message text. After a C library failure, a caller such as Fail in profile.cpp passes errno
 * through Win32ErrorFromErrno and stores the result with SetLastError; GetLastError on the same
 * thread then reads it. Both translations are switches with a default, so every input gets an
 * answer.
 */
#include "platform/win32/lasterror.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

void SetLastError(DWORD error) { t_lastError = error; }

DWORD GetLastError() { return t_lastError; }

DWORD Win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    // An errno with no case of its own, such as EIO, still maps to an error and never to
    // ERROR_SUCCESS.
    default: return ERROR_INVALID_PARAMETER;
  }
}

// Returns string literals: the pointer stays valid for the whole run, and the caller must not free
// it.
const char* SystemErrorText(DWORD error) {
  // The texts of a Russian system.
  switch (error) {
    case ERROR_SUCCESS: return "Операция успешно завершена.";
    case ERROR_FILE_NOT_FOUND: return "Не удаётся найти указанный файл.";
    case ERROR_PATH_NOT_FOUND: return "Системе не удаётся найти указанный путь.";
    case ERROR_TOO_MANY_OPEN_FILES: return "Системе не удаётся открыть файл.";
    case ERROR_ACCESS_DENIED: return "Отказано в доступе.";
    case ERROR_INVALID_HANDLE: return "Неверный дескриптор.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Недостаточно памяти для обработки команды.";
    case 14: return "Недостаточно памяти для завершения операции.";  // E_OUTOFMEMORY's code
    case ERROR_WRITE_PROTECT: return "Носитель защищён от записи.";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "Недостаточно места на диске.";
    case ERROR_FILE_EXISTS: return "Файл существует.";
    case ERROR_INVALID_NAME: return "Синтаксическая ошибка в имени файла, имени папки или метке тома.";
    case ERROR_DIR_NOT_EMPTY: return "Папка не пуста.";
    case ERROR_ALREADY_EXISTS: return "Невозможно создать файл, так как он уже существует.";
    case ERROR_FILENAME_EXCED_RANGE: return "Имя файла или его расширение имеет слишком большую длину.";
    case ERROR_FILE_TOO_LARGE: return "Размер файла превышает допустимый предел, и файл не может быть сохранён.";
    // ERROR_INVALID_PARAMETER has no case above and gets its text here, as does every unlisted
    // code.
    default: return "Параметр задан неверно.";
  }
}
