// Both programs for a user whose interface language is Italian (the test
// runs with an Italian locale, which Wine turns into the user's language):
// every page, box and message in Italian, as the translation's text files
// say, and the flows complete as in English. The expected texts come from
// the build's compiled text files, in the order of their headers, so that
// no text is written down twice.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdarg>
#include <cstdio>

#include "resources/resource_ids.h"
#include "base/exit_codes.h"
#include "base/product.h"

namespace InstallerTexts {
#include "installer_texts.h"
}
namespace UninstallerTexts {
#include "uninstaller_texts.h"
}

namespace {

struct ItemText {
    int controlId;
    std::string text;
};

// UTF-8 in this program's code page, as another process's window texts
// read here.
std::string InCodePage(const std::string &utf8)
{
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    std::string text(wide.size() * 2, '\0');
    text.resize(WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &text[0],
                                    static_cast<int>(text.size()), nullptr, nullptr));
    return text;
}

// The texts of a compiled text file, each in this program's code page.
std::vector<std::string> ReadTexts(const char *unixPath)
{
    std::string path = std::string("Z:") + unixPath;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
    std::vector<std::string> texts;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\0', at);
        texts.push_back(InCodePage(bytes.substr(at, end - at)));
        at = end + 1;
    }
    return texts;
}

std::string Format(const std::string &format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format.c_str(), arguments);
    va_end(arguments);
    return text;
}

class ItalianTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // Wine took the interface language from the test's locale.
        ASSERT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_ITALIAN);
        installerTexts = ReadTexts(INSTALLER_IT_TEXTS_UNIX_PATH);
        uninstallerTexts = ReadTexts(UNINSTALLER_IT_TEXTS_UNIX_PATH);
        ASSERT_EQ(installerTexts.size(), size_t{InstallerTexts::TextNotOursQuestion} + 1);
        ASSERT_EQ(uninstallerTexts.size(), size_t{UninstallerTexts::TextKeyNamesAnotherDirectory} + 1);
    }

    const std::string &Text(InstallerTexts::InstallerText id) { return installerTexts[id]; }
    const std::string &Text(UninstallerTexts::UninstallerText id) { return uninstallerTexts[id]; }

    void ExpectTexts(HWND page, const std::vector<ItemText> &texts)
    {
        for (const ItemText &item : texts) {
            SCOPED_TRACE(testing::Message() << "control " << item.controlId);
            EXPECT_EQ(ReadItemText(page, item.controlId), item.text);
        }
    }

    // The licence shown in Italian: its entry's UTF-8 in this code page.
    std::string ItalianLicence()
    {
        PackageEntry entry;
        if (!ReadPackageEntry(Text(InstallerTexts::TextLicenceEntry).c_str(), &entry))
            return "(no Italian licence entry)";
        return InCodePage(entry.data.substr(0, entry.data.find('\0')));
    }

    // The message box `process` shows: its caption and text, once answered
    // with `answer`.
    void AnswerBox(Installer *process, int answer, std::string *caption, std::string *text)
    {
        HWND box = WaitForMessageBox(process);
        ASSERT_TRUE(box);
        *caption = ReadText(box);
        *text = ReadItemText(box, 0xFFFF);
        ASSERT_TRUE(Click(process, box, answer));
        WaitUntilGone(process, box, "the message box");
    }

    std::vector<std::string> installerTexts;
    std::vector<std::string> uninstallerTexts;
};

using namespace InstallerTexts;

// The buttons of each page, as the Italian templates name them.
struct Buttons {
    PageKind page;
    std::vector<ItemText> labels;
};
const Buttons ItalianButtons[] = {
    {PageKind::Welcome, {{IDCANCEL, "Annulla"}, {IDOK, "Avanti >"}}},
    {PageKind::Licence, {{IDC_LICENCE_BACK, "< Indietro"}, {IDCANCEL, "Annulla"}, {IDC_LICENCE_AGREE, "Accetto"}}},
    {PageKind::Directory,
     {{IDC_DIRECTORY_BROWSE, "Sfoglia..."}, {IDC_DIRECTORY_BACK, "< Indietro"}, {IDOK, "Avanti >"}}},
    {PageKind::Ready, {{IDC_READY_BACK, "< Indietro"}, {IDCANCEL, "Annulla"}, {IDOK, "Installa"}}},
    {PageKind::Finish, {{IDOK, "Fine"}}},
};

} // namespace

TEST_F(ItalianTest, EveryPageAndBoxIsInItalianAndTheInstallCompletes)
{
    std::string directory = DefaultInstallDirectory();
    ASSERT_TRUE(Start());
    auto expectButtons = [this](HWND page, PageKind kind) {
        for (const Buttons &buttons : ItalianButtons)
            if (buttons.page == kind) {
                SCOPED_TRACE(PageName(kind));
                ExpectTexts(page, buttons.labels);
            }
    };

    HWND page;
    ASSERT_EQ(NextPage(&installer, nullptr, &page), PageKind::Welcome);
    EXPECT_EQ(ReadText(FindMainWindow(installer)), Text(TextCaption));
    ExpectTexts(page, {{IDC_WELCOME_TEXT1, Text(TextWelcome1)},
                       {IDC_WELCOME_TEXT2, Text(TextWelcome2)},
                       {IDC_WELCOME_TEXT3, Text(TextWelcome3)}});
    expectButtons(page, PageKind::Welcome);
    // Cancel asks first; No stays.
    ASSERT_TRUE(PostMessageA(GetDlgItem(page, IDCANCEL), BM_CLICK, 0, 0));
    std::string caption, text;
    ASSERT_NO_FATAL_FAILURE(AnswerBox(&installer, IDNO, &caption, &text));
    EXPECT_EQ(caption, Text(TextCaption));
    EXPECT_EQ(text, Text(TextStopQuestion));

    page = Go(&installer, page, IDOK, PageKind::Licence);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_LICENCE_UPPER, Text(TextLicenceUpper)},
                       {IDC_LICENCE_LOWER, Text(TextLicenceLower)},
                       {IDC_LICENCE_TEXT, ItalianLicence()}});
    expectButtons(page, PageKind::Licence);

    page = Go(&installer, page, IDC_LICENCE_AGREE, PageKind::Directory);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_DIRECTORY_TEXT, Text(TextDirectoryText)}, {IDC_DIRECTORY_EDIT, directory}});
    expectButtons(page, PageKind::Directory);
    // A refusal, then the proposed directory again.
    ASSERT_TRUE(TypeDirectory(page, "Dizionario"));
    ASSERT_TRUE(PostMessageA(GetDlgItem(page, IDOK), BM_CLICK, 0, 0));
    ASSERT_NO_FATAL_FAILURE(AnswerBox(&installer, IDOK, &caption, &text));
    EXPECT_EQ(caption, Text(TextCaption));
    EXPECT_EQ(text, Format(Text(TextNotFullPath), "Dizionario", Text(TextTypeInstead).c_str()));
    ASSERT_TRUE(TypeDirectory(page, directory));

    page = Go(&installer, page, IDOK, PageKind::Ready);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_READY_TEXT1, Text(TextReady1)},
                       {IDC_READY_TEXT2, Text(TextReady2)},
                       {IDC_READY_TEXT3, Text(TextReady3)}});
    expectButtons(page, PageKind::Ready);

    page = Go(&installer, page, IDOK, PageKind::Finish);
    ASSERT_TRUE(page);
    ExpectTexts(page, {{IDC_FINISH_TEXT1, Text(TextFinish1)},
                       {IDC_FINISH_TEXT2, Text(TextFinish2)},
                       {IDC_FINISH_TEXT3, Text(TextFinish3)}});
    expectButtons(page, PageKind::Finish);
    DWORD exitCode = 99;
    ASSERT_TRUE(FinishAndExit(&installer, page, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    ExpectInstalled(directory);
}

TEST_F(ItalianTest, FilesNotOursAreAskedAboutInItalian)
{
    std::string directory = DefaultInstallDirectory();
    ASSERT_TRUE(MakeFile((directory + "\\" + Product::DictionaryEntry).c_str(), "a dictionary of someone else"));
    ASSERT_TRUE(Start());
    HWND page = ReachFlowPage(&installer, PageKind::Directory);
    ASSERT_TRUE(page);
    ASSERT_TRUE(PostMessageA(GetDlgItem(page, IDOK), BM_CLICK, 0, 0));
    std::string caption, text;
    ASSERT_NO_FATAL_FAILURE(AnswerBox(&installer, IDNO, &caption, &text));
    EXPECT_EQ(caption, Text(TextCaption));
    // The list's line names the name the file would be kept under, which
    // stays the same in every language.
    EXPECT_EQ(text.rfind(Format(Text(TextNotOurs), directory.c_str()), 0), 0u) << text;
    EXPECT_NE(text.find(Format(Text(TextNotOursFile), Product::DictionaryEntry, "Italian (before Quenlit).dic")),
              std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - Text(TextNotOursQuestion).size()), Text(TextNotOursQuestion));
}

TEST_F(ItalianTest, ASecondRunIsTurnedAwayInItalian)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitForPage(&installer, PageKind::Welcome));
    Installer second;
    ASSERT_TRUE(StartInstaller(&second, FlowInstallerPath().c_str()));
    std::string caption, text;
    ASSERT_NO_FATAL_FAILURE(AnswerBox(&second, IDOK, &caption, &text));
    EXPECT_EQ(caption, Text(TextCaption));
    EXPECT_EQ(text, Text(TextAlreadyRunning));
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(&second, &exitCode));
    EXPECT_EQ(exitCode, DWORD{ExitAlreadyRunning});
}

// The uninstaller's question and its removing copy's result, both boxes
// with the Italian caption.
TEST_F(ItalianTest, RemovalAsksAndReportsInItalian)
{
    ASSERT_NO_FATAL_FAILURE(InstallThroughThePages());
    std::string directory = DefaultInstallDirectory();
    std::string command = UninstallCommand(directory);
    PROCESS_INFORMATION started;
    ASSERT_TRUE(StartCommand(command, &started));
    Installer uninstaller = {started.hProcess, started.dwProcessId, started.dwThreadId};
    std::string caption, text;
    ASSERT_NO_FATAL_FAILURE(AnswerBox(&uninstaller, IDYES, &caption, &text));
    EXPECT_EQ(caption, Text(UninstallerTexts::TextCaption));
    EXPECT_EQ(text, Format(Text(UninstallerTexts::TextQuestion), Product::DisplayName, directory.c_str()));

    // The result comes from the temporary copy, another process.
    HWND box = nullptr;
    for (int i = 0; i < 300 && !box; ++i) {
        HWND found = FindWindowA("#32770", Text(UninstallerTexts::TextCaption).c_str());
        DWORD processId = 0;
        if (found && GetWindowThreadProcessId(found, &processId) && processId != uninstaller.processId)
            box = found;
        else
            Sleep(50);
    }
    ASSERT_TRUE(box) << "the removing copy showed no message box";
    EXPECT_EQ(ReadItemText(box, 0xFFFF), Format(Text(UninstallerTexts::TextRemoved), Product::DisplayName));
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    DWORD exitCode = 99;
    ASSERT_TRUE(WaitForExit(&uninstaller, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_FALSE(Exists(directory));
}
