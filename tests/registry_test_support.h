// Helpers of the registry tests: each test's own key, and reading back what
// the code under test stored, straight through the system.
#pragma once

#include "tests/system_text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/status.h"

// "Software\QuenlitTests\<test name>", the test's own key.
inline std::string TestSubkey()
{
    return std::string("Software\\QuenlitTests\\") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

struct StoredValue {
    LONG result;
    DWORD type;
    std::string bytes;
};

inline StoredValue QueryStored(HKEY root, const std::string &subkey, const char *valueName)
{
    StoredValue stored{ERROR_SUCCESS, REG_NONE, {}};
    HKEY key;
    stored.result = RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key);
    if (stored.result != ERROR_SUCCESS)
        return stored;
    char data[2048];
    DWORD size = sizeof data;
    stored.result = RegQueryValueExA(key, valueName, nullptr, &stored.type, reinterpret_cast<BYTE *>(data), &size);
    if (stored.result == ERROR_SUCCESS)
        stored.bytes.assign(data, size);
    RegCloseKey(key);
    return stored;
}

inline void StoreValue(HKEY root, const std::string &subkey, const char *valueName, DWORD type,
                       const std::string &bytes)
{
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, valueName, 0, type, reinterpret_cast<const BYTE *>(bytes.data()),
                                            static_cast<DWORD>(bytes.size())));
    RegCloseKey(key);
}

inline bool KeyExists(HKEY root, const std::string &subkey)
{
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Counts of the subkeys and values of a key; -1 each when it cannot be opened.
struct KeyCounts {
    long subkeys;
    long values;
};

inline KeyCounts CountKey(HKEY root, const std::string &subkey)
{
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {-1, -1};
    DWORD subkeys = 0, values = 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return {static_cast<long>(subkeys), static_cast<long>(values)};
}

// The record text a registry wrapper leaves: the system's own message for
// the code (asked of the system here too, so Wine's wording passes), then
// the suffix.
// A null detail gives the suffix without one.
inline std::string ExpectedRecordText(LONG code, const char *callName, const char *detail)
{
    return FailureText(code, callName, detail);
}

// Puts a recognisable report in the record, to see that a later step left
// it alone.
inline void MarkRecord()
{
    ReportTextError(77, "%s", "untouched");
}

inline bool RecordIsMarked()
{
    return TheErrorReport.code == 77 && std::string(TheErrorReport.text) == "untouched";
}
