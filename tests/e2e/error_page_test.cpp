// The error page over the main window: its text and its three choices.
#include "tests/e2e/installer_fixture.h"

#include "resources/resource_ids.h"

using ErrorPageTest = InstallerTest;

TEST_F(ErrorPageTest, ShowsTheFailureText)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), ExpectedErrorText());
    EXPECT_EQ(ReadText(page), "An error occured during installation");
    EXPECT_EQ(GetWindow(page, GW_OWNER), FindMainWindow(installer));
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, IDOK));
    // No page is shown in the main window meanwhile.
    EXPECT_EQ(FindCurrentPage(installer), nullptr);
}

TEST_F(ErrorPageTest, HasItsButtonsAndLabels)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_BACK), "Back");
    EXPECT_EQ(ReadItemText(page, IDCANCEL), "Cancel");
    EXPECT_EQ(ReadItemText(page, IDOK), "Continue");
    std::vector<std::string> labels;
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == static_cast<int>(static_cast<WORD>(IDC_NONE)) || GetDlgCtrlID(child) == IDC_NONE)
            labels.push_back(ReadText(child));
    EXPECT_EQ(labels, (std::vector<std::string>{"Abandon installation", "Retry the operation",
                                                "Go back (so you can change the install settings)"}));
    // No close box: the page has no system menu.
    EXPECT_FALSE(GetWindowLongA(page, GWL_STYLE) & WS_SYSMENU);
}

TEST_F(ErrorPageTest, ContinueRunsTheStepAgain)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);

    // Still failing: the step runs again and fails again.
    ASSERT_TRUE(Click(&installer, page, IDOK));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the first error page"));
    page = WaitForPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), ExpectedErrorText());

    // Mended: the step succeeds and the finish page follows.
    ASSERT_TRUE(MakeInstallSucceed());
    ASSERT_TRUE(Click(&installer, page, IDOK));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the second error page"));
    HWND finish = WaitForPage(&installer, PageKind::Finish);
    ASSERT_TRUE(finish);
    EXPECT_EQ(FindErrorPage(installer), nullptr);

    ASSERT_TRUE(Click(&installer, finish, IDOK));
    ExpectExitCodeZero();
}

TEST_F(ErrorPageTest, BackLeadsToTheReadyPage)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(&installer, page, IDC_ERROR_BACK));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the error page"));
    HWND ready = WaitForPage(&installer, PageKind::Ready);
    ASSERT_TRUE(ready);
    EXPECT_EQ(FindErrorPage(installer), nullptr);

    // From there the install step runs again.
    ASSERT_TRUE(MakeInstallSucceed());
    ASSERT_TRUE(Click(&installer, ready, IDOK));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Finish));
}

TEST_F(ErrorPageTest, BackByKeyboard)
{
    // Tab order: Back, Cancel, Continue; from Continue, Tab wraps to Back,
    // which then takes Enter.
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressKey(&installer, VK_TAB));
    ASSERT_TRUE(Settle(&installer));
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_ERROR_BACK)) << DescribeWindows(installer);
    ASSERT_TRUE(PressKey(&installer, VK_RETURN));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the error page"));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Ready));
}

TEST_F(ErrorPageTest, CancelAsksWithoutOwnerAndNoKeepsThePage)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    std::string text = ReadItemText(page, IDC_ERROR_TEXT);
    ASSERT_TRUE(Click(&installer, page, IDCANCEL));
    HWND box = WaitForMessageBox(&installer);
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(page));
    ASSERT_TRUE(AnswerStopQuestion(&installer, nullptr, IDNO));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(FindErrorPage(installer), page);
    EXPECT_EQ(ReadItemText(page, IDC_ERROR_TEXT), text);

    // The page still works.
    ASSERT_TRUE(Click(&installer, page, IDC_ERROR_BACK));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Ready));
}

// After the close box's question is answered No, the main window is active
// and nothing else is in the installer's queue: a click on Back, sent as a
// message alone, must still end the error page and reach the ready page.
TEST_F(ErrorPageTest, BackAfterTheCloseBoxQuestionReachesTheReadyPage)
{
    HWND page = ReachPage(&installer, PageKind::Error);
    ASSERT_TRUE(page);
    ASSERT_TRUE(CloseMainWindow(&installer));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDNO));
    ASSERT_TRUE(Settle(&installer));

    ASSERT_TRUE(Click(&installer, page, IDC_ERROR_BACK));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the error page"));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Ready));
}
