// The fixture of the end-to-end tests: each test starts its own installer
// (in its own Wine prefix, given by the test harness) and ends it if it is
// still running at the end.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/flow.h"

class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetFailureReporter([](const std::string &message) { ADD_FAILURE() << message; });
        ASSERT_TRUE(MakeInstallFail());
        ASSERT_TRUE(StartInstaller(&installer));
    }

    void TearDown() override { KillInstaller(&installer); }

    // Ends the test with the installer's exit code, which must be 0.
    void ExpectExitCodeZero()
    {
        DWORD exitCode = 99;
        ASSERT_TRUE(WaitForExit(&installer, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    // Ends the test with the installer's exit code after a confirmed Cancel.
    void ExpectCancelled()
    {
        DWORD exitCode = 99;
        ASSERT_TRUE(WaitForExit(&installer, &exitCode));
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitCancelled));
    }

    Installer installer = {};
};

// The same test for several pages: the parameter names the page.
class PageTest : public InstallerTest, public testing::WithParamInterface<PageKind> {};

// Test names and messages show the page by its name.
inline void PrintTo(PageKind kind, std::ostream *stream)
{
    *stream << PageName(kind);
}

inline std::string PageParameterName(const testing::TestParamInfo<PageKind> &info)
{
    return PageName(info.param);
}

// The texts of a page's controls, for comparing before and after.
inline std::vector<std::string> ReadAllTexts(HWND dialog, const std::vector<int> &controlIds)
{
    std::vector<std::string> texts;
    for (int id : controlIds)
        texts.push_back(ReadItemText(dialog, id));
    return texts;
}
