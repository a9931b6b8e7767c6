// The fixture of the end-to-end tests of the whole install flow. Each test
// prepares the prefix (files, registry values) as it needs, then starts the
// installer; the prefix is its own (given by the test harness), so what one
// test installs is never seen by another.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/install_flow.h"

class FlowTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetFailureReporter([](const std::string &message) { ADD_FAILURE() << message; });
        // The installer starts in this directory: a path without a drive
        // (an empty install directory gives "\Italian.dic") then lands on
        // drive C: of the prefix, never on Z:, the Linux root.
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
    }

    // Continue on `page` (the ready or the error page) leads to the finish
    // page, whose OK ends the installer with exit code 0.
    void ContinueToTheEnd(HWND page)
    {
        HWND finish = Go(&installer, page, IDOK, PageKind::Finish);
        DWORD exitCode = 99;
        ASSERT_TRUE(FinishAndExit(&installer, finish, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    // A whole install through the pages with what they propose, ended by
    // the finish page's OK.
    void InstallThroughThePages()
    {
        ASSERT_TRUE(Start());
        HWND page = ReachFlowPage(&installer, PageKind::Ready);
        ASSERT_NO_FATAL_FAILURE(ContinueToTheEnd(page));
        KillInstaller(&installer);
    }

    void TearDown() override
    {
        KillInstaller(&installer);
        for (HANDLE file : heldFiles)
            CloseHandle(file);
    }

    bool Start(const std::string &path = FlowInstallerPath(), const std::string &arguments = "")
    {
        return StartInstaller(&installer, path.c_str(), arguments);
    }

    // Makes the file (when missing) and keeps it open without sharing, so
    // that no one else can open it until Release.
    HANDLE Hold(const std::string &path)
    {
        if (!Exists(path) && !MakeFile(path.c_str(), "held open"))
            return nullptr;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot hold " << path << " open: error " << GetLastError();
            return nullptr;
        }
        heldFiles.push_back(file);
        return file;
    }

    void Release(HANDLE file)
    {
        for (HANDLE &held : heldFiles)
            if (held == file) {
                CloseHandle(held);
                held = heldFiles.back();
                heldFiles.pop_back();
                return;
            }
    }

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
    std::vector<HANDLE> heldFiles;
};

// The code CreateFile gives now for the installer's way of writing an
// existing file (truncated, shared for reading), or of creating one where a
// directory stands (create new): the system's own answer for the cause.
inline DWORD CodeOfRewriting(const std::string &path, DWORD disposition)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}
