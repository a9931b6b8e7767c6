// The wizard pages, the main window and the message loop, worked from
// outside as a user would.
#include "tests/e2e/installer_fixture.h"

#include "resources/resource_ids.h"

namespace {

std::vector<int> TextIds(PageKind kind)
{
    std::vector<int> ids;
    for (const ItemText &item : ExpectedTexts(kind))
        ids.push_back(item.controlId);
    if (kind == PageKind::Error)
        ids.push_back(IDC_ERROR_TEXT);
    return ids;
}

// The window that owns a question asked from a page: a message box's owner
// is always a top-level window, so a page (a child of the main window)
// gives the main window; the error page asks with no owner at all.
HWND StopQuestionOwner(const Installer &installer, PageKind kind)
{
    return kind == PageKind::Error ? nullptr : FindMainWindow(installer);
}

} // namespace

// ---- What each page shows

using MessagePageTest = PageTest;

TEST_P(MessagePageTest, ShowsTheTextsPassedAndFocusesTheForwardButton)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    for (const ItemText &item : ExpectedTexts(GetParam())) {
        SCOPED_TRACE(testing::Message() << "control " << item.controlId);
        ASSERT_TRUE(GetDlgItem(page, item.controlId));
        EXPECT_EQ(ReadItemText(page, item.controlId), item.text);
    }
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, IDOK));
}

TEST_P(MessagePageTest, ButtonsHaveTheirCaptions)
{
    struct Caption {
        PageKind page;
        int controlId;
        const char *text;
    };
    static const Caption captions[] = {
        {PageKind::Welcome, IDCANCEL, "Cancel"}, {PageKind::Welcome, IDOK, "Continue..."},
        {PageKind::Ready, IDC_READY_BACK, "Back"}, {PageKind::Ready, IDCANCEL, "Cancel"},
        {PageKind::Ready, IDOK, "Continue"},     {PageKind::Finish, IDOK, "OK"},
    };
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    for (const Caption &caption : captions) {
        if (caption.page != GetParam())
            continue;
        SCOPED_TRACE(caption.text);
        EXPECT_EQ(ReadItemText(page, caption.controlId), caption.text);
    }
    EXPECT_EQ(GetDlgItem(page, IDCANCEL) != nullptr, GetParam() != PageKind::Finish);
}

INSTANTIATE_TEST_SUITE_P(Pages, MessagePageTest,
                         testing::Values(PageKind::Welcome, PageKind::Ready, PageKind::Finish), PageParameterName);

// ---- Leaving a page forward

// Checks where the forward button of the page led: the next page, or the
// end of the program with exit code 0 after the finish page.
void ExpectForwardOutcome(Installer *installer, HWND page, PageKind kind)
{
    ASSERT_TRUE(WaitUntilGone(installer, page, PageName(kind)));
    PageKind next = PageAfterForward(kind);
    if (next == PageKind::Unknown) {
        DWORD exitCode = 99;
        ASSERT_TRUE(WaitForExit(installer, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        return;
    }
    EXPECT_TRUE(WaitForPage(installer, next)) << "after " << PageName(kind);
}

using ForwardTest = PageTest;

TEST_P(ForwardTest, ByClick)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(&installer, page, ForwardButton(GetParam())));
    ExpectForwardOutcome(&installer, page, GetParam());
}

TEST_P(ForwardTest, ByEnter)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressKey(&installer, VK_RETURN));
    ExpectForwardOutcome(&installer, page, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Pages, ForwardTest,
                         testing::Values(PageKind::Welcome, PageKind::Directory, PageKind::Ready, PageKind::Error,
                                         PageKind::Finish),
                         PageParameterName);

// ---- Cancel, Escape and the close box

using CancelTest = PageTest;

TEST_P(CancelTest, EscapeAsksAndNoLeavesThePageAsItWas)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    std::vector<int> ids = TextIds(GetParam());
    std::vector<std::string> texts = ReadAllTexts(page, ids);
    HWND focus = FocusedWindow(installer);

    ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
    ASSERT_TRUE(AnswerStopQuestion(&installer, StopQuestionOwner(installer, GetParam()), IDNO));
    ASSERT_TRUE(Settle(&installer));

    EXPECT_TRUE(IsWindow(page));
    EXPECT_EQ(GetParam() == PageKind::Error ? FindErrorPage(installer) : FindCurrentPage(installer), page);
    EXPECT_EQ(ReadAllTexts(page, ids), texts);
    EXPECT_EQ(FocusedWindow(installer), focus) << DescribeWindows(installer);
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));
}

TEST_P(CancelTest, CancelButtonYesEndsAsCancelled)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(&installer, page, IDCANCEL));
    if (GetParam() == PageKind::Error) {
        // The question has no owner, so the error page takes input meanwhile.
        HWND box = WaitForMessageBox(&installer);
        ASSERT_TRUE(box);
        EXPECT_TRUE(IsWindowEnabled(page));
    }
    ASSERT_TRUE(AnswerStopQuestion(&installer, StopQuestionOwner(installer, GetParam()), IDYES));
    ExpectCancelled();
}

TEST_P(CancelTest, EscapeYesEndsAsCancelled)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
    ASSERT_TRUE(AnswerStopQuestion(&installer, StopQuestionOwner(installer, GetParam()), IDYES));
    ExpectCancelled();
}

INSTANTIATE_TEST_SUITE_P(Pages, CancelTest,
                         testing::Values(PageKind::Welcome, PageKind::Licence, PageKind::Directory, PageKind::Ready,
                                         PageKind::Error),
                         PageParameterName);

using CloseBoxTest = PageTest;

TEST_P(CloseBoxTest, AsksWithTheMainWindowAsOwnerAndNoLeavesThePage)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    std::vector<int> ids = TextIds(GetParam());
    std::vector<std::string> texts = ReadAllTexts(page, ids);
    HWND focus = FocusedWindow(installer);

    ASSERT_TRUE(CloseMainWindow(&installer));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDNO));
    ASSERT_TRUE(Settle(&installer));

    EXPECT_TRUE(IsWindow(page));
    EXPECT_EQ(ReadAllTexts(page, ids), texts);
    EXPECT_TRUE(IsWindowVisible(FindMainWindow(installer)));
    // The question's owner, the main window, is activated again when the
    // box closes; so the focus comes back to a page, which lies inside it,
    // but not to the error page, a window of its own (on Wine the main
    // window keeps the focus then).
    if (GetParam() == PageKind::Error)
        EXPECT_EQ(FindErrorPage(installer), page);
    else
        EXPECT_EQ(FocusedWindow(installer), focus) << DescribeWindows(installer);
}

TEST_P(CloseBoxTest, YesEndsAsCancelled)
{
    HWND page = ReachPage(&installer, GetParam());
    ASSERT_TRUE(page);
    ASSERT_TRUE(CloseMainWindow(&installer));
    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDYES));
    ExpectCancelled();
}

INSTANTIATE_TEST_SUITE_P(Pages, CloseBoxTest,
                         testing::Values(PageKind::Welcome, PageKind::Licence, PageKind::Directory, PageKind::Ready,
                                         PageKind::Error),
                         PageParameterName);

// Once installed there is nothing to stop: the close box ends the run with
// 0 at once, as OK does. A question would hold the installer until
// answered, and the exit would not come.
TEST_F(InstallerTest, CloseBoxOnTheFinishPageEndsWithZeroAndAsksNothing)
{
    HWND page = ReachPage(&installer, PageKind::Finish);
    ASSERT_TRUE(page);
    ASSERT_TRUE(CloseMainWindow(&installer));
    ExpectExitCodeZero();
}

TEST_F(InstallerTest, EscapeOnTheFinishPageDoesNothing)
{
    HWND page = ReachPage(&installer, PageKind::Finish);
    ASSERT_TRUE(page);
    std::vector<std::string> texts = ReadAllTexts(page, TextIds(PageKind::Finish));
    ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(FindMessageBox(installer), nullptr);
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_EQ(ReadAllTexts(page, TextIds(PageKind::Finish)), texts);
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, IDOK));

    // The page still works.
    ASSERT_TRUE(Click(&installer, page, IDOK));
    ExpectExitCodeZero();
}

// ---- The ready page's Back button

TEST_F(InstallerTest, ReadyBackLeadsToThePageBefore)
{
    HWND page = ReachPage(&installer, PageKind::Ready);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Click(&installer, page, IDC_READY_BACK));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the ready page"));
    HWND before = WaitForPage(&installer, PageAfterReadyBack());
    ASSERT_TRUE(before);
    EXPECT_EQ(FindErrorPage(installer), nullptr);
}

// ---- The message loop

TEST_F(InstallerTest, KeyThatEndsAPageDoesNotReachTheNextPage)
{
    // Two Enter key-downs through the system's input queue at once. The
    // first ends the directory page; the second is the first message the
    // loop fetches after that, and must be dropped. Were it kept for the
    // next fetch, the installer would take it from the queue for the window
    // that then has the focus, the ready page's Continue, and leave that
    // page too.
    HWND directory = ReachPage(&installer, PageKind::Directory);
    ASSERT_TRUE(directory);
    ASSERT_TRUE(SendKeyDowns(&installer, VK_RETURN, 2));
    ASSERT_TRUE(WaitUntilGone(&installer, directory, "the directory page"));
    HWND ready = WaitForPage(&installer, PageKind::Ready);
    ASSERT_TRUE(ready);
    // Time for a kept key to arrive: the loop round trips and a pause.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Settle(&installer));
        Sleep(50);
    }
    EXPECT_TRUE(IsWindow(ready));
    EXPECT_EQ(FindCurrentPage(installer), ready);
    EXPECT_EQ(FindErrorPage(installer), nullptr);
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(ready, IDOK));
}

TEST_F(InstallerTest, KeysGoThroughTheFocusedControl)
{
    // The input queue delivers a key to the focused control and the loop
    // hands it to the page's dialog navigation: one Enter leaves one page.
    HWND directory = ReachPage(&installer, PageKind::Directory);
    ASSERT_TRUE(directory);
    ASSERT_TRUE(SendKeyDowns(&installer, VK_RETURN, 1));
    ASSERT_TRUE(WaitUntilGone(&installer, directory, "the directory page"));
    HWND ready = WaitForPage(&installer, PageKind::Ready);
    ASSERT_TRUE(ready);
    ASSERT_TRUE(SendKeyDowns(&installer, VK_RETURN, 1));
    ASSERT_TRUE(WaitUntilGone(&installer, ready, "the ready page"));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Error));
}

// ---- While the question is up

static std::string CapturedFailure;

TEST_F(InstallerTest, PageTakesNoClicksWhileTheQuestionIsUp)
{
    // The question is modal to the main window: the page's buttons cannot be
    // clicked meanwhile, and the driver refuses to click them (Wine itself
    // would click a button in a disabled window).
    HWND page = ReachPage(&installer, PageKind::Welcome);
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
    ASSERT_TRUE(WaitForMessageBox(&installer));
    EXPECT_FALSE(IsWindowEnabled(FindMainWindow(installer)));

    CapturedFailure.clear();
    SetFailureReporter([](const std::string &message) { CapturedFailure = message; });
    bool clicked = Click(&installer, page, IDOK);
    SetFailureReporter([](const std::string &message) { ADD_FAILURE() << message; });
    EXPECT_FALSE(clicked);
    EXPECT_NE(CapturedFailure.find("disabled"), std::string::npos) << CapturedFailure;

    ASSERT_TRUE(AnswerStopQuestion(&installer, FindMainWindow(installer), IDNO));
    ASSERT_TRUE(Settle(&installer));
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));
}
