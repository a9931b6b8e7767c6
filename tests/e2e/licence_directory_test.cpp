// The licence page and the directory page of the real installer flow,
// worked from outside as a user would: welcome → Continue → licence →
// Agree → directory → Continue → ready.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/utf8_text.h"
#include "base/exit_codes.h"
#include "tests/e2e/driver.h"

namespace {

// The product's texts as the install script passes them to the two pages.
constexpr char LicenceUpper[] = "Please read the licence agreement below. Scroll through all of it.";
constexpr char LicenceLower[] = "If you have read the agreement and accept it, click on Agree to continue.";
constexpr char DirectoryText[] =
    "Quenlit will be installed in the directory below. You can click on the browse button to pick a different "
    "directory.";
constexpr char DirectorySuffix[] = "\\Orlenby\\Quenlit";

// A directory text is kept in a buffer of this many bytes, terminator
// included.
constexpr size_t DirectoryBufferSize = PathTextSize;

// A Linux path as Wine sees it: the Linux root is drive Z:.
std::string WinePath(const char *unixPath)
{
    std::string path = std::string("Z:") + unixPath;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string ReadWholeFile(const std::string &path)
{
    std::string content;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return "(cannot open " + path + ")";
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        content.append(block, got);
    fclose(file);
    return content;
}

// What the flow computes before each showing of the directory page, asked of
// the same system in the same prefix.
std::string DefaultDirectory()
{
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return "(no program-files folder)";
    return std::string(folder) + DirectorySuffix;
}

// A message box asked from a page: the page, a child window, is passed as
// the owner, and the system makes the top-level window that holds it, the
// main window, the box's owner.
HWND QuestionOwner(HWND page)
{
    return GetAncestor(page, GA_ROOT);
}

// The installer's visible top-level windows.
std::vector<HWND> VisibleTopLevelWindows(const Installer &installer)
{
    std::vector<HWND> windows = TopLevelWindowsOf(installer.processId);
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](HWND window) { return !IsWindowVisible(window); }),
                  windows.end());
    return windows;
}

// What a user can do to change a text box: type characters, press keys,
// paste, cut, clear; and what each leaves in a writable one-line box that
// held WritableText, all of it selected.
struct EditAttempt {
    const char *name;
    UINT message;
    WPARAM wParam;
    const char *writableResult;
};
constexpr char WritableText[] = "abc";
constexpr char PastedText[] = "PASTE";
const EditAttempt EditAttempts[] = {
    {"the character x", WM_CHAR, 'x', "x"},
    {"a backspace character", WM_CHAR, '\b', ""},
    {"the key A", WM_KEYDOWN, 'A', "a"},
    {"the key Delete", WM_KEYDOWN, VK_DELETE, ""},
    {"the key Backspace", WM_KEYDOWN, VK_BACK, ""},
    {"paste", WM_PASTE, 0, PastedText},
    {"cut", WM_CUT, 0, ""},
    {"clear", WM_CLEAR, 0, ""},
};

bool PutTextOnClipboard(const char *text)
{
    size_t size = strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return false;
    memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    return put;
}

// The texts of the licence or directory page's text controls and box.
std::vector<std::string> PageTexts(HWND page, PageKind kind)
{
    static const int licenceIds[] = {IDC_LICENCE_UPPER, IDC_LICENCE_TEXT, IDC_LICENCE_LOWER};
    static const int directoryIds[] = {IDC_DIRECTORY_TEXT, IDC_DIRECTORY_EDIT};
    std::vector<std::string> texts;
    if (kind == PageKind::Licence)
        for (int id : licenceIds)
            texts.push_back(ReadItemText(page, id));
    else
        for (int id : directoryIds)
            texts.push_back(ReadItemText(page, id));
    return texts;
}

bool IsDefaultButton(HWND dialog, int controlId)
{
    return (GetWindowLongA(GetDlgItem(dialog, controlId), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

class FlowTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetFailureReporter([](const std::string &message) { ADD_FAILURE() << message; });
        // Something to paste, put on the clipboard before the installer has
        // a window: under Wine, taking the clipboard while the installer
        // runs can take the keyboard focus away from it.
        ASSERT_TRUE(PutTextOnClipboard(PastedText));
        ASSERT_TRUE(StartInstaller(&installer, WinePath(INSTALLER_FLOW_UNIX_PATH).c_str()));
    }

    void TearDown() override { KillInstaller(&installer); }

    // Leaves `page` by clicking `controlId` and waits for the page `next`.
    HWND ClickOn(HWND page, int controlId, PageKind next)
    {
        if (!Click(&installer, page, controlId) || !WaitUntilGone(&installer, page, "the page left"))
            return nullptr;
        return WaitForPage(&installer, next);
    }

    HWND ReachLicencePage()
    {
        HWND welcome = WaitForPage(&installer, PageKind::Welcome);
        return welcome ? ClickOn(welcome, IDOK, PageKind::Licence) : nullptr;
    }

    HWND ReachDirectoryPage()
    {
        HWND licence = ReachLicencePage();
        return licence ? ClickOn(licence, IDC_LICENCE_AGREE, PageKind::Directory) : nullptr;
    }

    // After Continue on the directory page: the message box, owned by the
    // main window, that refuses the directory; its text, once answered with
    // OK. The page stays.
    std::string RefusalOfTheDirectory(HWND page)
    {
        std::string text = AnswerNotice(&installer, FindMainWindow(installer));
        Drain();
        EXPECT_EQ(FindCurrentPage(installer), page) << "the directory page did not stay";
        return text;
    }

    // Presses Tab `count` times, each handled before the next.
    bool PressTab(int count)
    {
        for (int i = 0; i < count; ++i)
            if (!PressKey(&installer, VK_TAB) || !Drain())
                return false;
        return true;
    }

    // Types `text` into the focused control as the keyboard's characters
    // (WM_CHAR, as translated from the keys), through the installer's loop.
    bool Type(const std::string &text)
    {
        HWND focus = FocusedWindow(installer);
        if (!focus)
            return false;
        for (char c : text)
            if (!PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 1))
                return false;
        return Drain();
    }

    // Makes the attempt on `box`, which has the focus: keys through the
    // focused control, the rest posted to the box, as the keyboard and the
    // box's menu would.
    bool TryEdit(HWND box, const EditAttempt &attempt)
    {
        if (attempt.message == WM_KEYDOWN)
            return PressKey(&installer, static_cast<WORD>(attempt.wParam)) && Drain();
        return PostMessageA(box, attempt.message, attempt.wParam, 0) && Drain();
    }

    // Waits until the installer has handled every message posted to it so
    // far, and those that handling posted in turn (the characters that a
    // key-down is translated into): twice a marker goes behind them and is
    // waited for. A round trip with a sent message does not tell: the loop
    // takes every sent message before the next posted one. The marker is
    // a default-button id given to the main window, which has no buttons,
    // so it changes nothing; DM_GETDEFID reads it back. A page that ends
    // meanwhile makes the loop drop the marker: call it only while the
    // page stays.
    bool Drain()
    {
        for (int pass = 0; pass < 2; ++pass) {
            HWND main = FindMainWindow(installer);
            WORD marker = static_cast<WORD>(0x7F00 | (++markerCount & 0xFF));
            if (!main || !PostMessageA(main, DM_SETDEFID, marker, 0)) {
                ADD_FAILURE() << "cannot post to the main window; the installer's windows:\n"
                              << DescribeWindows(installer);
                return false;
            }
            DWORD start = GetTickCount();
            for (;;) {
                DWORD_PTR defaultId = 0;
                if (SendMessageTimeoutA(main, DM_GETDEFID, 0, 0, SMTO_NORMAL, 2000, &defaultId) &&
                    LOWORD(defaultId) == marker)
                    break;
                if (GetTickCount() - start > 10000) {
                    ADD_FAILURE() << "the installer did not handle its posted messages within 10 s; its windows:\n"
                                  << DescribeWindows(installer);
                    return false;
                }
                Sleep(1);
            }
        }
        return true;
    }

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
    int markerCount = 0;
};

// ---- The licence page

using LicencePageFlowTest = FlowTest;

TEST_F(LicencePageFlowTest, ShowsTheProductTextsAndTheLicenceEntryAsStored)
{
    HWND page = ReachLicencePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_UPPER), LicenceUpper);
    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_LOWER), LicenceLower);
    // Byte for byte, CR LF line breaks and all.
    std::string licence = ReadWholeFile(WinePath(LICENCE_UNIX_PATH));
    ASSERT_NE(licence.find("\r\n"), std::string::npos) << "the licence file should have CR LF line breaks";
    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_TEXT), licence);
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_LICENCE_TEXT));

    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_BACK), "Back");
    EXPECT_EQ(ReadItemText(page, IDCANCEL), "Cancel");
    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_AGREE), "Agree");
    EXPECT_EQ(GetDlgItem(page, IDOK), nullptr);
    for (int id : {IDC_LICENCE_BACK, IDCANCEL, IDC_LICENCE_AGREE})
        EXPECT_FALSE(IsDefaultButton(page, id)) << "button " << id;
}

TEST_F(LicencePageFlowTest, TextBoxIsReadOnlyButScrolls)
{
    HWND page = ReachLicencePage();
    ASSERT_TRUE(page);
    HWND box = GetDlgItem(page, IDC_LICENCE_TEXT);
    ASSERT_EQ(FocusedWindow(installer), box);
    EXPECT_TRUE(GetWindowLongA(box, GWL_STYLE) & ES_READONLY);
    std::string licence = ReadText(box);

    // The text is longer than the box: Page Down scrolls it.
    EXPECT_EQ(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    ASSERT_TRUE(PressKey(&installer, VK_NEXT));
    ASSERT_TRUE(Drain());
    EXPECT_GT(SendMessageA(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(ReadText(box), licence);

    for (const EditAttempt &attempt : EditAttempts) {
        SCOPED_TRACE(attempt.name);
        // Everything selected, so that anything the box took would replace
        // the whole text.
        SendMessageA(box, EM_SETSEL, 0, -1);
        ASSERT_TRUE(TryEdit(box, attempt));
        EXPECT_EQ(ReadText(box), licence);
        EXPECT_EQ(FocusedWindow(installer), box) << DescribeWindows(installer);
        EXPECT_EQ(FindCurrentPage(installer), page);
    }
}

TEST_F(LicencePageFlowTest, EnterInTheTextBoxStaysOnThePage)
{
    // The page has no default button and no control with id 1: Enter finds
    // no button to press.
    HWND page = ReachLicencePage();
    ASSERT_TRUE(page);
    HWND box = GetDlgItem(page, IDC_LICENCE_TEXT);
    std::string licence = ReadText(box);

    ASSERT_EQ(FocusedWindow(installer), box);
    ASSERT_TRUE(PressKey(&installer, VK_RETURN));
    ASSERT_TRUE(Drain());

    EXPECT_TRUE(IsWindow(page));
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_EQ(FindMessageBox(installer), nullptr);
    EXPECT_EQ(ReadText(box), licence);
    EXPECT_EQ(FocusedWindow(installer), box);
}

// ---- Leaving the licence page by mouse and keyboard

enum class Press { Click, TabThenSpace, TabThenEnter };

struct LeaveCase {
    const char *name;
    int button;
    Press press;
    // Tab presses from the text box to the button, in the template's order
    // (text box, Back, Cancel, Agree).
    int tabs;
    PageKind next;
};

void PrintTo(const LeaveCase &leave, std::ostream *stream)
{
    *stream << leave.name;
}

class LicenceLeaveTest : public FlowTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LicenceLeaveTest, LeadsToThePageExpected)
{
    const LeaveCase &leave = GetParam();
    HWND page = ReachLicencePage();
    ASSERT_TRUE(page);
    if (leave.press == Press::Click) {
        ASSERT_TRUE(Click(&installer, page, leave.button));
    } else {
        ASSERT_TRUE(PressTab(leave.tabs));
        ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, leave.button)) << DescribeWindows(installer);
        ASSERT_TRUE(PressKey(&installer, leave.press == Press::TabThenSpace ? VK_SPACE : VK_RETURN));
    }
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the licence page"));
    EXPECT_TRUE(WaitForPage(&installer, leave.next));
    EXPECT_EQ(FindMessageBox(installer), nullptr);
}

const LeaveCase LeaveCases[] = {
    {"AgreeClicked", IDC_LICENCE_AGREE, Press::Click, 0, PageKind::Directory},
    {"AgreeBySpace", IDC_LICENCE_AGREE, Press::TabThenSpace, 3, PageKind::Directory},
    {"AgreeByEnter", IDC_LICENCE_AGREE, Press::TabThenEnter, 3, PageKind::Directory},
    {"BackClicked", IDC_LICENCE_BACK, Press::Click, 0, PageKind::Welcome},
    {"BackBySpace", IDC_LICENCE_BACK, Press::TabThenSpace, 1, PageKind::Welcome},
    {"BackByEnter", IDC_LICENCE_BACK, Press::TabThenEnter, 1, PageKind::Welcome},
};

INSTANTIATE_TEST_SUITE_P(LicencePageFlow, LicenceLeaveTest, testing::ValuesIn(LeaveCases),
                         [](const testing::TestParamInfo<LeaveCase> &info) { return std::string(info.param.name); });

// ---- The stop question on both pages

struct StopCase {
    const char *name;
    PageKind page;
    int answer;
};

void PrintTo(const StopCase &stop, std::ostream *stream)
{
    *stream << stop.name;
}

class StopQuestionTest : public FlowTest, public testing::WithParamInterface<StopCase> {
protected:
    HWND Reach(PageKind kind) { return kind == PageKind::Licence ? ReachLicencePage() : ReachDirectoryPage(); }
};

TEST_P(StopQuestionTest, EscapeAsksTheStopQuestion)
{
    const StopCase &stop = GetParam();
    HWND page = Reach(stop.page);
    ASSERT_TRUE(page);
    std::vector<std::string> texts = PageTexts(page, stop.page);
    HWND focus = FocusedWindow(installer);

    ASSERT_TRUE(PressKey(&installer, VK_ESCAPE));
    HWND box = WaitForMessageBox(&installer);
    ASSERT_TRUE(box);
    // The question is modal to the window that holds the page.
    EXPECT_FALSE(IsWindowEnabled(QuestionOwner(page)));
    ASSERT_TRUE(AnswerStopQuestion(&installer, QuestionOwner(page), stop.answer));
    if (stop.answer == IDYES) {
        ExpectCancelled();
        return;
    }

    ASSERT_TRUE(Drain());
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_EQ(PageTexts(page, stop.page), texts);
    EXPECT_EQ(FocusedWindow(installer), focus) << DescribeWindows(installer);
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));
}

const StopCase StopCases[] = {
    {"LicenceNo", PageKind::Licence, IDNO},
    {"LicenceYes", PageKind::Licence, IDYES},
    {"DirectoryNo", PageKind::Directory, IDNO},
    {"DirectoryYes", PageKind::Directory, IDYES},
};

INSTANTIATE_TEST_SUITE_P(PageFlow, StopQuestionTest, testing::ValuesIn(StopCases),
                         [](const testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

// ---- The directory page

using DirectoryPageFlowTest = FlowTest;

TEST_F(DirectoryPageFlowTest, ShowsTheParagraphAndTheDefaultDirectory)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_TEXT), DirectoryText);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), DefaultDirectory());
    EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, IDOK));
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_BROWSE), "Browse...");
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_BACK), "Back");
    EXPECT_EQ(ReadItemText(page, IDCANCEL), "Cancel");
    EXPECT_EQ(ReadItemText(page, IDOK), "Continue...");
    EXPECT_TRUE(IsDefaultButton(page, IDOK));
}

TEST_F(DirectoryPageFlowTest, TabOrderFollowsTheTemplate)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDOK));
    // From Continue... the focus wraps round to the first control.
    static const int order[] = {IDC_DIRECTORY_EDIT, IDC_DIRECTORY_BROWSE, IDC_DIRECTORY_BACK, IDCANCEL, IDOK};
    for (int id : order) {
        SCOPED_TRACE(testing::Message() << "to control " << id);
        ASSERT_TRUE(PressTab(1));
        EXPECT_EQ(FocusedWindow(installer), GetDlgItem(page, id)) << DescribeWindows(installer);
    }
    EXPECT_EQ(FindCurrentPage(installer), page);
}

// Enter with the focus on Continue... as the page is shown, and in the edit
// box after typing a directory.
class DirectoryEnterTest : public FlowTest, public testing::WithParamInterface<bool> {};

TEST_P(DirectoryEnterTest, ActsAsContinue)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    if (GetParam()) {
        ASSERT_TRUE(PressTab(1));
        ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_DIRECTORY_EDIT)) << DescribeWindows(installer);
        ASSERT_TRUE(Type("C:\\Elsewhere"));
        ASSERT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), "C:\\Elsewhere");
    }
    ASSERT_TRUE(PressKey(&installer, VK_RETURN));
    ASSERT_TRUE(WaitUntilGone(&installer, page, "the directory page"));
    EXPECT_TRUE(WaitForPage(&installer, PageKind::Ready));
}

INSTANTIATE_TEST_SUITE_P(DirectoryPageFlow, DirectoryEnterTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "InTheEditBox" : "OnContinue");
                         });

TEST_F(DirectoryPageFlowTest, BackAfterEditingAndAgreeShowTheDefaultAgain)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    // Tab into the edit box selects its text; typing replaces it.
    ASSERT_TRUE(PressTab(1));
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_DIRECTORY_EDIT)) << DescribeWindows(installer);
    ASSERT_TRUE(Type("D:\\Somewhere else"));
    ASSERT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), "D:\\Somewhere else");

    HWND licence = ClickOn(page, IDC_DIRECTORY_BACK, PageKind::Licence);
    ASSERT_TRUE(licence);
    page = ClickOn(licence, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), DefaultDirectory());
}

TEST_F(DirectoryPageFlowTest, EditBoxTakesWhatTheLicenceBoxRefuses)
{
    // The same edits as on the licence box, here with an effect: they do
    // reach a text box that can be changed.
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressTab(1));
    HWND box = GetDlgItem(page, IDC_DIRECTORY_EDIT);
    ASSERT_EQ(FocusedWindow(installer), box) << DescribeWindows(installer);
    for (const EditAttempt &attempt : EditAttempts) {
        SCOPED_TRACE(attempt.name);
        // A text set from outside: WM_SETTEXT reaches another process's
        // edit box.
        ASSERT_TRUE(SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WritableText)));
        ASSERT_EQ(ReadText(box), WritableText);
        SendMessageA(box, EM_SETSEL, 0, -1);
        ASSERT_TRUE(TryEdit(box, attempt));
        EXPECT_EQ(ReadText(box), attempt.writableResult);
    }
}

TEST_F(DirectoryPageFlowTest, ReadyBackShowsTheDefaultAgain)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressTab(1));
    ASSERT_TRUE(Type("D:\\Somewhere else"));
    HWND ready = ClickOn(page, IDOK, PageKind::Ready);
    ASSERT_TRUE(ready);
    page = ClickOn(ready, IDC_READY_BACK, PageKind::Directory);
    ASSERT_TRUE(page);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), DefaultDirectory());
}

TEST_F(DirectoryPageFlowTest, ContinueWithAnEmptyEditBoxIsRefusedAndThePageStays)
{
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressTab(1));
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_DIRECTORY_EDIT)) << DescribeWindows(installer);
    ASSERT_TRUE(PressKey(&installer, VK_DELETE));
    ASSERT_TRUE(Drain());
    ASSERT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), "");
    ASSERT_TRUE(Click(&installer, page, IDOK));
    std::string refusal = RefusalOfTheDirectory(page);
    EXPECT_EQ(refusal.rfind("\"\" is not a full path.", 0), 0u) << refusal;
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), "");
    EXPECT_EQ(FindErrorPage(installer), nullptr);
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));

    // The page still works.
    ASSERT_TRUE(FocusControl(&installer, page, IDC_DIRECTORY_EDIT));
    ASSERT_TRUE(Type("C:\\Elsewhere"));
    ASSERT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), "C:\\Elsewhere");
    EXPECT_TRUE(ClickOn(page, IDOK, PageKind::Ready));
}

TEST_F(DirectoryPageFlowTest, LongTextIsKeptAsTheStartThatFitsItsBuffer)
{
    // The characters typed run 41 past the buffer. The kept text is too
    // long to install into, and the refusal names it whole, in quotes: the
    // start that fits the buffer. Nothing is made.
    constexpr char Folder[] = "C:\\Quenlit long directory";
    std::string typed = std::string(Folder) + "\\";
    for (char digit = '0'; typed.size() < DirectoryBufferSize + 40; digit = digit == '9' ? '0' : digit + 1)
        typed += digit;
    ASSERT_EQ(GetFileAttributesA(Folder), INVALID_FILE_ATTRIBUTES) << "the folder must not exist yet";

    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(PressTab(1));
    ASSERT_EQ(FocusedWindow(installer), GetDlgItem(page, IDC_DIRECTORY_EDIT)) << DescribeWindows(installer);
    ASSERT_TRUE(Type(typed));
    // The edit box itself takes all of it.
    ASSERT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), typed);

    ASSERT_TRUE(Click(&installer, page, IDOK));
    std::string refusal = RefusalOfTheDirectory(page);
    std::string kept = typed.substr(0, DirectoryBufferSize - 1);
    EXPECT_EQ(refusal.rfind("\"" + kept + "\" is too long", 0), 0u) << refusal;
    // The edit box keeps what was typed, to be corrected.
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), typed);
    EXPECT_EQ(GetFileAttributesA(Folder), INVALID_FILE_ATTRIBUTES) << Folder << " was made";
}

TEST_F(DirectoryPageFlowTest, BrowseWhenTheChooserCannotBeMadeLeavesThePageAsItWas)
{
    // The test copy of the installer, told to refuse the chooser's window.
    KillInstaller(&installer);
    ASSERT_TRUE(SetEnvironmentVariableA("INSTALLER_FAULT", "CreateDialog|Getdir|8|C:\\never made"));
    ASSERT_TRUE(StartInstaller(&installer, WinePath(INSTALLER_FAULTS_UNIX_PATH).c_str()));
    HWND page = ReachDirectoryPage();
    ASSERT_TRUE(page);
    std::vector<HWND> windows = VisibleTopLevelWindows(installer);
    ASSERT_EQ(windows.size(), 1u) << DescribeWindows(installer);

    ASSERT_TRUE(Click(&installer, page, IDC_DIRECTORY_BROWSE));
    ASSERT_TRUE(Drain());

    EXPECT_EQ(FindChooser(installer), nullptr);
    EXPECT_EQ(FindCurrentPage(installer), page);
    EXPECT_TRUE(IsWindowEnabled(page));
    EXPECT_TRUE(IsWindowEnabled(FindMainWindow(installer)));
    EXPECT_EQ(VisibleTopLevelWindows(installer), windows) << DescribeWindows(installer);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_TEXT), DirectoryText);
    EXPECT_EQ(ReadItemText(page, IDC_DIRECTORY_EDIT), DefaultDirectory());

    // The page still works.
    EXPECT_TRUE(ClickOn(page, IDOK, PageKind::Ready));
}

} // namespace
