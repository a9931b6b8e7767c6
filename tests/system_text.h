// What the error report holds after a failed system call: the system's own
// message for the code, asked of the system here too so that Wine's wording
// passes as well as Windows', followed by the suffix.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// The system's message for `code`, line end included; empty when it has none.
inline std::string SystemText(DWORD code)
{
    char text[512] = "";
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                        sizeof text, nullptr))
        return "";
    return text;
}

// "<system text>(call) (code) (detail)"; without the detail's pair when
// `detail` is null.
inline std::string FailureText(int32_t code, const char *callName, const char *detail)
{
    std::string text = SystemText(static_cast<DWORD>(code)) + "(" + callName + ") (" + std::to_string(code) + ")";
    if (detail)
        text += " (" + std::string(detail) + ")";
    return text;
}
