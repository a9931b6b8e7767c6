// Results and the one error report.
//
// Every operation that can fail returns a Status: Ok (null), one of the two
// sentinels Back and Retry, or a reference to the one ErrorReport. Only the
// reporters below (and the Os wrappers that call them) write the report.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

constexpr size_t ErrorTextSize = 252;
constexpr size_t ErrorDetailSize = 512;

struct ErrorReport {
    int32_t code;
    char text[ErrorTextSize];
};

using Status = ErrorReport *;

// Back, Retry and Cancelled can never be the address of the report: the
// report is a static object, far above the first page of the address space.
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
extern ErrorReport TheErrorReport;

// What an action's status says in the run log: "done", or the report's
// text of its failure.
const char *ResultText(Status status);

#define PRINTF_LIKE(formatIndex, firstArgument) \
    __attribute__((format(printf, formatIndex, firstArgument)))

// Fills the report with the system text for `code` followed by
// "(call) (code)" or "(call) (code) (detail)". Always the failed status.
Status ReportCodeError(int32_t code, const char *callName, const char *detailFormat, ...)
    PRINTF_LIKE(3, 4);
Status ReportCodeErrorV(int32_t code, const char *callName, const char *detailFormat, va_list arguments);

// As ReportCodeError with the thread's last error; Ok and the report
// untouched when that code is 0.
Status ReportLastError(const char *callName, const char *detailFormat, ...) PRINTF_LIKE(2, 3);

// Fills the report with the formatted text alone. Always the failed status.
Status ReportTextError(int32_t code, const char *format, ...) PRINTF_LIKE(2, 3);

// ReportTextError with code 0, for the failures no system code describes
// (all of the program's own): one argument less at each of the many calls.
Status ReportOwnError(const char *format, ...) PRINTF_LIKE(1, 2);

// ReportOwnError with PackageTextPrefix, "The installer's package ", before
// the formatted text, which the package's many reports start with.
extern const char PackageTextPrefix[];
Status ReportPackageError(const char *format, ...) PRINTF_LIKE(1, 2);

// Formats into `buffer`, cut to `capacity` bytes with the NUL kept (nothing
// written when `capacity` is 0). The length of the whole text, which is
// `capacity` or more when it was cut; negative when the format is bad.
int FormatText(char *buffer, size_t capacity, const char *format, ...) PRINTF_LIKE(3, 4);
int FormatTextV(char *buffer, size_t capacity, const char *format, va_list arguments);

// The system's message for `code` into `buffer` (empty when it has none).
// Lives apart from the report so that code without the system can supply
// its own.
void ReadSystemText(int32_t code, char *buffer, size_t capacity);

// The thread's last system error code.
int32_t ReadLastErrorCode();
