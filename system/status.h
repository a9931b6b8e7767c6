// Results and the one error record.
//
// Every operation that can fail returns a Status: Ok (null), one of the two
// sentinels Back and Retry, or a reference to the one ErrorRecord. Only the
// reporters below (and the Os wrappers that call them) write the record.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr size_t ErrorTextSize = 252;
constexpr size_t ErrorDetailSize = 512;

struct ErrorRecord {
    int32_t code;
    char text[ErrorTextSize];
};

using Status = ErrorRecord *;

// Back, Retry and Cancelled can never be the address of a record: the
// record is a static object, far above the first page of the address space.
constexpr uintptr_t BackValue = 4;
constexpr uintptr_t RetryValue = 8;
constexpr uintptr_t CancelledValue = 12;
inline Status const Ok = nullptr;
inline Status const Back = reinterpret_cast<Status>(BackValue);
inline Status const Retry = reinterpret_cast<Status>(RetryValue);
// The user stopped the installer from the error page (Cancel or the close
// box, answered Yes): the caller undoes the run, then the process ends.
inline Status const Cancelled = reinterpret_cast<Status>(CancelledValue);

// ---- Written by the reporters only; read by the error page and tests.
extern ErrorRecord TheErrorRecord;

// What an action's status says in the run log: "done", or the record's
// text of its failure.
const char *ResultText(Status status);

#define PRINTF_LIKE(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))

// Fills the record with the system text for `code` followed by
// "(call) (code)" or "(call) (code) (detail)". Always the failed status.
Status RecordCodeError(int32_t code, const char *callName, const char *detailFormat, ...)
    PRINTF_LIKE(3, 4);
Status RecordCodeErrorV(int32_t code, const char *callName, const char *detailFormat, va_list arguments);

// As RecordCodeError with the thread's last error; Ok and the record
// untouched when that code is 0.
Status RecordLastError(const char *callName, const char *detailFormat, ...) PRINTF_LIKE(2, 3);

// Fills the record with the formatted text alone. Always the failed status.
Status RecordTextError(int32_t code, const char *format, ...) PRINTF_LIKE(2, 3);

// RecordTextError with code 0, for the failures no system code describes
// (all of the program's own): one argument less at each of the many calls.
Status RecordOwnError(const char *format, ...) PRINTF_LIKE(1, 2);

// RecordOwnError with PackageTextPrefix, "The installer's package ", before
// the formatted text, which the package's many reports start with.
extern const char PackageTextPrefix[];
Status RecordPackageError(const char *format, ...) PRINTF_LIKE(1, 2);

// Formats into `buffer`, cut to `capacity` bytes with the NUL kept (nothing
// written when `capacity` is 0). The length of the whole text, which is
// `capacity` or more when it was cut; negative when the format is bad.
int FormatText(char *buffer, size_t capacity, const char *format, ...) PRINTF_LIKE(3, 4);
int FormatTextV(char *buffer, size_t capacity, const char *format, va_list arguments);

// The system's message for `code` into `buffer` (empty when it has none).
// Lives apart from the record so that code without the system can supply
// its own.
void ReadSystemText(int32_t code, char *buffer, size_t capacity);

// The thread's last system error code.
int32_t ReadLastErrorCode();
