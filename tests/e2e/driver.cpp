#include "tests/e2e/driver.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/resource_ids.h"

// Every wait gives up after this long; the installer answers within a
// fraction of a second, so only a hang reaches it.
static constexpr DWORD WaitTimeoutMs = 10000;
static constexpr DWORD PollIntervalMs = 20;
// How long one message sent to the installer may take before the driver
// counts the installer as busy.
static constexpr UINT SendTimeoutMs = 2000;
static constexpr DWORD MarkerRepostMs = 500;

static constexpr char InstallClass[] = "Install";
// The captions of the main window (also every message box's), the error
// page and the chooser: those of their templates in the user's language,
// as the system's resource loader picks them from the program started
// last; English until then.
static std::string MainCaption = "Install";
static std::string ErrorCaption = "An error occured during installation";
static std::string ChooserCaption = "Choose Directory";
static constexpr char MessageBoxClass[] = "#32770";
static constexpr char StopQuestion[] = "Do you want to stop installation?";
// The static control that holds a message box's text.
static constexpr int MessageBoxTextId = 0xFFFF;

static void ReportToStandardError(const std::string &message)
{
    fprintf(stderr, "driver: %s\n", message.c_str());
}

static FailureReporter Reporter = ReportToStandardError;

void SetFailureReporter(FailureReporter reporter)
{
    Reporter = reporter ? reporter : ReportToStandardError;
}

static void Fail(const std::string &message)
{
    Reporter(message);
}

const char *PageName(PageKind kind)
{
    switch (kind) {
    case PageKind::Welcome:
        return "welcome";
    case PageKind::Licence:
        return "licence";
    case PageKind::Directory:
        return "directory";
    case PageKind::Ready:
        return "ready";
    case PageKind::Finish:
        return "finish";
    case PageKind::Error:
        return "error";
    case PageKind::Unknown:
        break;
    }
    return "unknown";
}

// ---- The process

// The installer's path as Wine sees it: the Linux root is drive Z:.
static std::string DefaultInstallerPath()
{
    std::string path = "Z:" INSTALLER_UNIX_PATH;
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The caption of dialog template `name` in `program`, in the language the
// resource loader picks for this user; "" when there is none. A DIALOG
// template's header is 18 bytes, a DIALOGEX one's 26 (its second word is
// 0xFFFF); the menu and class follow, each an ordinal (0xFFFF and a word),
// nothing (0) or a UTF-16 name, then the caption.
static std::string TemplateCaption(const std::string &program, const char *name)
{
    HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceA(module, name, MAKEINTRESOURCEA(5)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const WORD *at = loaded ? static_cast<const WORD *>(LockResource(loaded)) : nullptr;
    std::string caption;
    if (at) {
        at += at[1] == 0xFFFF ? 13 : 9;
        for (int field = 0; field < 2; ++field)
            if (*at == 0xFFFF)
                at += 2;
            else
                at += wcslen(reinterpret_cast<const wchar_t *>(at)) + 1;
        char text[256];
        int length = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t *>(at), -1, text, sizeof text,
                                         nullptr, nullptr);
        caption.assign(text, length > 0 ? length - 1 : 0);
    }
    if (module)
        FreeLibrary(module);
    return caption;
}

bool StartInstaller(Installer *installer, const char *path, const std::string &arguments)
{
    *installer = {};
    std::string program = path ? path : DefaultInstallerPath();
    std::string commandLine = "\"" + program + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        Fail("cannot start " + program + ": error " + std::to_string(GetLastError()));
        return false;
    }
    CloseHandle(process.hThread);
    const struct {
        const char *name;
        std::string *caption;
    } captions[] = {{"INSTALL", &MainCaption}, {"ERROR", &ErrorCaption}, {"GETDIR", &ChooserCaption}};
    for (const auto &item : captions) {
        std::string caption = TemplateCaption(program, item.name);
        if (!caption.empty())
            *item.caption = caption;
    }
    installer->process = process.hProcess;
    installer->processId = process.dwProcessId;
    installer->threadId = process.dwThreadId;
    return true;
}

bool IsRunning(const Installer &installer)
{
    return installer.process && WaitForSingleObject(installer.process, 0) == WAIT_TIMEOUT;
}

void KillInstaller(Installer *installer)
{
    if (!installer->process)
        return;
    if (IsRunning(*installer)) {
        TerminateProcess(installer->process, 99);
        WaitForSingleObject(installer->process, WaitTimeoutMs);
    }
    CloseHandle(installer->process);
    *installer = {};
}

static DWORD ExitCode(const Installer &installer)
{
    DWORD code = 0;
    GetExitCodeProcess(installer.process, &code);
    return code;
}

bool WaitForExit(Installer *installer, DWORD *exitCode)
{
    if (!installer->process) {
        Fail("no installer to wait for");
        return false;
    }
    if (WaitForSingleObject(installer->process, WaitTimeoutMs) != WAIT_OBJECT_0) {
        Fail("timed out after " + std::to_string(WaitTimeoutMs / 1000) +
             " s waiting for the installer to end; its windows:\n" + DescribeWindows(*installer));
        KillInstaller(installer);
        return false;
    }
    *exitCode = ExitCode(*installer);
    return true;
}

// ---- Finding windows

static std::string ClassName(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Read wide and converted here: between programs of different code pages
// (the installer's is UTF-8) the A messages count the length in one and copy
// the text in the other, and cut it.
std::string ReadText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, SendTimeoutMs, &length))
        return "";
    std::vector<wchar_t> wide(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()), SMTO_NORMAL,
                             SendTimeoutMs, &copied))
        return "";
    int units = static_cast<int>(copied);
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), units, &text[0], bytes, nullptr, nullptr);
    return text;
}

std::string ReadItemText(HWND dialog, int controlId)
{
    HWND control = GetDlgItem(dialog, controlId);
    return control ? ReadText(control) : std::string();
}

struct WindowSearch {
    DWORD processId;
    std::vector<HWND> found;
};

static BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<WindowSearch *>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == search->processId)
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId)
{
    WindowSearch search = {processId, {}};
    EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

static std::vector<HWND> TopLevelWindows(const Installer &installer)
{
    return TopLevelWindowsOf(installer.processId);
}

HWND FindMainWindow(const Installer &installer)
{
    for (HWND window : TopLevelWindows(installer))
        if (ClassName(window) == InstallClass && !GetWindow(window, GW_OWNER) && ReadText(window) == MainCaption)
            return window;
    return nullptr;
}

HWND FindCurrentPage(const Installer &installer)
{
    HWND main = FindMainWindow(installer);
    return main ? FindWindowExA(main, nullptr, InstallClass, nullptr) : nullptr;
}

HWND FindErrorPage(const Installer &installer)
{
    HWND main = FindMainWindow(installer);
    if (!main)
        return nullptr;
    for (HWND window : TopLevelWindows(installer))
        if (ClassName(window) == InstallClass && GetWindow(window, GW_OWNER) == main &&
            ReadText(window) == ErrorCaption)
            return window;
    return nullptr;
}

HWND FindMessageBox(const Installer &installer)
{
    for (HWND window : TopLevelWindows(installer))
        if (ClassName(window) == MessageBoxClass && IsWindowVisible(window))
            return window;
    return nullptr;
}

HWND FindChooser(const Installer &installer)
{
    HWND main = FindMainWindow(installer);
    if (!main)
        return nullptr;
    for (HWND window : TopLevelWindows(installer))
        if (ClassName(window) == InstallClass && GetWindow(window, GW_OWNER) == main &&
            ReadText(window) == ChooserCaption)
            return window;
    return nullptr;
}

PageKind IdentifyPage(HWND dialog)
{
    auto has = [dialog](int id) { return GetDlgItem(dialog, id) != nullptr; };
    if (has(IDC_ERROR_TEXT))
        return PageKind::Error;
    if (has(IDC_WELCOME_TEXT1))
        return PageKind::Welcome;
    if (has(IDC_READY_TEXT1))
        return PageKind::Ready;
    if (has(IDC_FINISH_TEXT1))
        return PageKind::Finish;
    if (has(IDC_LICENCE_TEXT) && has(IDC_LICENCE_AGREE))
        return PageKind::Licence;
    if (has(IDC_DIRECTORY_EDIT) && has(IDC_DIRECTORY_BROWSE))
        return PageKind::Directory;
    return PageKind::Unknown;
}

// ---- Reading

// Texts of another process's items: the A messages would hand over UTF-16
// bytes, so the W forms are asked and converted.
static std::vector<std::string> ReadItems(HWND control, UINT countMessage, UINT lengthMessage, UINT textMessage)
{
    std::vector<std::string> items;
    LRESULT count = SendMessageW(control, countMessage, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendMessageW(control, lengthMessage, i, 0);
        std::vector<wchar_t> wide(length > 0 ? length + 1 : 1, L'\0');
        SendMessageW(control, textMessage, i, reinterpret_cast<LPARAM>(wide.data()));
        char narrow[1024] = "";
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow, sizeof narrow, nullptr, nullptr);
        items.push_back(narrow);
    }
    return items;
}

std::vector<std::string> ReadListItems(HWND list)
{
    return ReadItems(list, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

std::vector<std::string> ReadComboItems(HWND combo)
{
    return ReadItems(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

HWND FocusedWindow(const Installer &installer)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(installer.threadId, &info))
        return nullptr;
    return info.hwndFocus;
}

static std::string Quote(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\r')
            quoted += "\\r";
        else if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

static std::string HandleText(HWND window)
{
    char text[32];
    snprintf(text, sizeof text, "%p", static_cast<void *>(window));
    return text;
}

static std::string DescribeWindow(HWND window)
{
    std::string line = HandleText(window) + " class " + ClassName(window) + " id " +
                       std::to_string(GetDlgCtrlID(window)) + " text " + Quote(ReadText(window));
    if (!IsWindowVisible(window))
        line += " hidden";
    if (!IsWindowEnabled(window))
        line += " disabled";
    return line;
}

struct ChildListing {
    std::string *description;
    HWND focus;
};

static BOOL CALLBACK DescribeChild(HWND child, LPARAM parameter)
{
    auto *listing = reinterpret_cast<ChildListing *>(parameter);
    std::string indent = "    ";
    for (HWND parent = GetAncestor(child, GA_PARENT); parent && parent != GetAncestor(child, GA_ROOT);
         parent = GetAncestor(parent, GA_PARENT))
        indent += "  ";
    *listing->description += indent + DescribeWindow(child) + (child == listing->focus ? " (focus)" : "") + "\n";
    return TRUE;
}

std::string DescribeWindows(const Installer &installer)
{
    std::vector<HWND> windows = TopLevelWindows(installer);
    if (windows.empty())
        return IsRunning(installer) ? "  (no windows)\n" : "  (the installer has ended)\n";
    HWND focus = FocusedWindow(installer);
    std::string description;
    for (HWND window : windows) {
        description += "  " + DescribeWindow(window);
        if (HWND owner = GetWindow(window, GW_OWNER))
            description += " owner " + HandleText(owner);
        description += "\n";
        ChildListing listing = {&description, focus};
        EnumChildWindows(window, DescribeChild, reinterpret_cast<LPARAM>(&listing));
    }
    return description;
}

// ---- Waiting

// Polls `check` until it holds. Fails when the installer ends first or the
// time runs out; a time-out also kills the installer.
template <typename Check>
static bool WaitFor(Installer *installer, const std::string &what, Check check)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (check())
            return true;
        if (!IsRunning(*installer)) {
            // The installer may have ended between the check and now.
            if (check())
                return true;
            Fail("the installer ended (exit code " + std::to_string(ExitCode(*installer)) + ") while waiting for " +
                 what);
            return false;
        }
        if (GetTickCount() - start >= WaitTimeoutMs)
            break;
        Sleep(PollIntervalMs);
    }
    Fail("timed out after " + std::to_string(WaitTimeoutMs / 1000) + " s waiting for " + what +
         "; the installer's windows:\n" + DescribeWindows(*installer));
    KillInstaller(installer);
    return false;
}

// True once the installer's thread has taken a message sent to `window`,
// which it does only from its message loop (or a message box's).
static bool RoundTrip(HWND window)
{
    DWORD_PTR result;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, SendTimeoutMs, &result) != 0;
}

static bool HasFocusInside(const Installer &installer, HWND window)
{
    HWND focus = FocusedWindow(installer);
    return focus && (focus == window || IsChild(window, focus));
}

// Waits until the installer's loop has handled a marker posted now, behind
// everything already queued for it. A round trip with a sent message does
// not tell: the installer takes sent messages wherever it waits, even while
// it is still creating a page, and always before the next posted one. The
// marker is a default-button id given to the main window, which has no
// buttons, so it changes nothing; DM_GETDEFID reads it back. A page that
// ends meanwhile makes the loop drop the one message it fetches next, so a
// marker not seen for a while is posted again.
static bool HandleMarker(Installer *installer)
{
    static WORD markerCount;
    HWND main = FindMainWindow(*installer);
    if (!main)
        return IsRunning(*installer);
    WORD marker = static_cast<WORD>(0x7F00 | (++markerCount & 0xFF));
    DWORD posted = 0;
    return WaitFor(installer, "the installer's loop to take its posted messages", [&] {
        DWORD_PTR defaultId = 0;
        if (posted && SendMessageTimeoutA(main, DM_GETDEFID, 0, 0, SMTO_NORMAL, SendTimeoutMs, &defaultId) &&
            LOWORD(defaultId) == marker)
            return true;
        if (!posted || GetTickCount() - posted > MarkerRepostMs) {
            PostMessageA(main, DM_SETDEFID, marker, 0);
            posted = GetTickCount();
        }
        return false;
    });
}

HWND WaitForPage(Installer *installer, PageKind kind)
{
    std::string what = std::string("the ") + PageName(kind) + " page";
    HWND page = nullptr;
    auto find = [&] {
        page = kind == PageKind::Error ? FindErrorPage(*installer) : FindCurrentPage(*installer);
        return page && IdentifyPage(page) == kind;
    };
    // The page exists before its texts and focus are set; its loop runs
    // only after that, so a marker posted once the page exists is handled
    // by the page's own loop.
    if (!WaitFor(installer, what, find) || !HandleMarker(installer))
        return nullptr;
    bool shown = WaitFor(installer, what + " with the focus", [&] {
        return IsWindow(page) && HasFocusInside(*installer, page);
    });
    return shown ? page : nullptr;
}

HWND WaitForChooser(Installer *installer)
{
    HWND chooser = nullptr;
    if (!WaitFor(installer, "the directory chooser", [&] {
            chooser = FindChooser(*installer);
            return chooser && IsWindowVisible(chooser);
        }))
        return nullptr;
    // Shown only once it is filled; the loop then takes the marker.
    if (!HandleMarker(installer))
        return nullptr;
    bool focused = WaitFor(installer, "the directory chooser with the focus",
                           [&] { return IsWindow(chooser) && HasFocusInside(*installer, chooser); });
    return focused ? chooser : nullptr;
}

HWND WaitForMessageBox(Installer *installer)
{
    HWND box = nullptr;
    bool shown = WaitFor(installer, "a message box", [&] {
        box = FindMessageBox(*installer);
        return box && RoundTrip(box) && !ReadItemText(box, MessageBoxTextId).empty();
    });
    return shown ? box : nullptr;
}

bool WaitUntil(Installer *installer, const std::string &what, const std::function<bool()> &check)
{
    return WaitFor(installer, what, check);
}

bool WaitUntilGone(Installer *installer, HWND window, const char *what)
{
    return WaitFor(installer, std::string(what) + " to go away",
                   [&] { return !IsWindow(window) || !IsRunning(*installer); });
}

bool Settle(Installer *installer)
{
    // Twice: handling the first marker's predecessors may post more (the
    // characters a key-down is translated into).
    return HandleMarker(installer) && HandleMarker(installer);
}

// ---- Acting

bool Click(Installer *installer, HWND dialog, int controlId)
{
    HWND button = GetDlgItem(dialog, controlId);
    std::string name = "button " + std::to_string(controlId) + " (" + Quote(button ? ReadText(button) : "") + ")";
    if (!button) {
        Fail("no " + name + " to click; the installer's windows:\n" + DescribeWindows(*installer));
        return false;
    }
    // A user can click only a button that is shown and enabled in a window
    // that takes input.
    for (HWND window = button; window; window = GetParent(window)) {
        if (!IsWindowVisible(window) || !IsWindowEnabled(window)) {
            Fail("cannot click " + name + ": it or its window is hidden or disabled; the installer's windows:\n" +
                 DescribeWindows(*installer));
            return false;
        }
        if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
            break;
    }
    if (!PostMessageA(button, BM_CLICK, 0, 0)) {
        Fail("cannot post a click to " + name);
        return false;
    }
    return true;
}

static UINT ScanCode(WORD virtualKey)
{
    return MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
}

bool PressKey(Installer *installer, WORD virtualKey)
{
    HWND focus = FocusedWindow(*installer);
    if (!focus) {
        Fail("no window has the focus for key " + std::to_string(virtualKey) + "; the installer's windows:\n" +
             DescribeWindows(*installer));
        return false;
    }
    LPARAM down = 1 | ScanCode(virtualKey) << 16;
    LPARAM up = down | 0xC0000000;
    if (!PostMessageA(focus, WM_KEYDOWN, virtualKey, down)) {
        Fail("cannot post key " + std::to_string(virtualKey) + " to the focused window");
        return false;
    }
    // The key-down may already have ended the page and so the control; the
    // key-up then has nowhere to go, as with a real keyboard.
    if (!PostMessageA(focus, WM_KEYUP, virtualKey, up) && IsWindow(focus)) {
        Fail("cannot post the release of key " + std::to_string(virtualKey));
        return false;
    }
    return true;
}

bool SendKeyDowns(Installer *installer, WORD virtualKey, int count)
{
    std::vector<INPUT> inputs(count);
    for (INPUT &input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = static_cast<WORD>(ScanCode(virtualKey));
    }
    // The installer's thread is held while the keys go in, so that all of
    // them wait in its queue together: otherwise, on a busy machine, it may
    // take the first key and fetch its next message before the next key is
    // there.
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, installer->threadId);
    if (thread)
        SuspendThread(thread);
    UINT sent = SendInput(count, inputs.data(), sizeof(INPUT));
    DWORD error = GetLastError();
    if (thread) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    if (sent != static_cast<UINT>(count)) {
        Fail("cannot send key " + std::to_string(virtualKey) + ": error " + std::to_string(error) +
             "; the installer's windows:\n" + DescribeWindows(*installer));
        return false;
    }
    return true;
}

bool ClickListItem(Installer *installer, HWND list, int index, int clicks)
{
    if (!IsWindowVisible(list) || !IsWindowEnabled(list)) {
        Fail("cannot click list item " + std::to_string(index) + ": the list is hidden or disabled");
        return false;
    }
    SendMessageA(list, LB_SETTOPINDEX, index, 0);
    RECT item;
    if (SendMessageA(list, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
        Fail("list item " + std::to_string(index) + " does not exist");
        return false;
    }
    POINT centre = {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &centre);
    if (!SetCursorPos(centre.x, centre.y)) {
        Fail("cannot move the mouse to list item " + std::to_string(index));
        return false;
    }
    for (int click = 0; click < clicks; ++click) {
        if (click > 0)
            Sleep(60);
        INPUT press[2] = {};
        press[0].type = press[1].type = INPUT_MOUSE;
        press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        if (SendInput(2, press, sizeof(INPUT)) != 2) {
            Fail("cannot click list item " + std::to_string(index) + ": error " + std::to_string(GetLastError()));
            return false;
        }
    }
    return true;
}

bool FocusControl(Installer *installer, HWND dialog, int controlId)
{
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE)) {
        Fail("cannot focus control " + std::to_string(controlId));
        return false;
    }
    return Settle(installer) && FocusedWindow(*installer) == control;
}

bool CloseMainWindow(Installer *installer)
{
    HWND main = FindMainWindow(*installer);
    if (!main || !IsWindowEnabled(main)) {
        Fail(std::string("cannot click the close box: the main window is ") + (main ? "disabled" : "missing") +
             "; the installer's windows:\n" + DescribeWindows(*installer));
        return false;
    }
    return PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

// The installer's caption on a message box, and the window that owns it.
static bool CheckBoxCaptionAndOwner(const Installer &installer, HWND box, HWND expectedOwner)
{
    bool asExpected = true;
    std::string caption = ReadText(box);
    if (caption != MainCaption) {
        Fail("the message box's caption is " + Quote(caption) + " instead of " + Quote(MainCaption));
        asExpected = false;
    }
    HWND owner = GetWindow(box, GW_OWNER);
    if (owner != expectedOwner) {
        Fail("the message box's owner is " + HandleText(owner) + " instead of " + HandleText(expectedOwner) +
             "; the installer's windows:\n" + DescribeWindows(installer));
        asExpected = false;
    }
    return asExpected;
}

bool AnswerStopQuestion(Installer *installer, HWND expectedOwner, int answer)
{
    HWND box = WaitForMessageBox(installer);
    if (!box)
        return false;
    bool asExpected = true;
    std::string text = ReadItemText(box, MessageBoxTextId);
    if (text != StopQuestion) {
        Fail("the message box asks " + Quote(text) + " instead of " + Quote(StopQuestion));
        asExpected = false;
    }
    if (!CheckBoxCaptionAndOwner(*installer, box, expectedOwner))
        asExpected = false;
    if (!Click(installer, box, answer))
        return false;
    return WaitUntilGone(installer, box, "the message box") && asExpected;
}

static BOOL CALLBACK CollectVisibleButton(HWND window, LPARAM parameter)
{
    if (ClassName(window) == "Button" && IsWindowVisible(window))
        reinterpret_cast<std::vector<int> *>(parameter)->push_back(GetDlgCtrlID(window));
    return TRUE;
}

std::string AnswerNotice(Installer *installer, HWND expectedOwner)
{
    HWND box = WaitForMessageBox(installer);
    if (!box)
        return "";
    std::string text = ReadItemText(box, MessageBoxTextId);
    bool asExpected = CheckBoxCaptionAndOwner(*installer, box, expectedOwner);
    // The system may keep the buttons a box does not use, hidden.
    std::vector<int> buttons;
    EnumChildWindows(box, CollectVisibleButton, reinterpret_cast<LPARAM>(&buttons));
    if (buttons != std::vector<int>{IDOK}) {
        Fail("the message box " + Quote(text) + " has " + std::to_string(buttons.size()) +
             " buttons instead of OK alone; the installer's windows:\n" + DescribeWindows(*installer));
        asExpected = false;
    }
    if (!Click(installer, box, IDOK) || !WaitUntilGone(installer, box, "the message box") || !asExpected)
        return "";
    return text;
}

// ---- Files in the prefix

bool MakeFile(const char *path, const char *content)
{
    // The folders first, one level at a time.
    std::string text = path;
    for (size_t slash = text.find('\\', 3); slash != std::string::npos; slash = text.find('\\', slash + 1))
        CreateDirectoryA(text.substr(0, slash).c_str(), nullptr);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(std::string("cannot make ") + path + ": error " + std::to_string(GetLastError()));
        return false;
    }
    DWORD written = 0;
    BOOL wrote = WriteFile(file, content, static_cast<DWORD>(strlen(content)), &written, nullptr);
    CloseHandle(file);
    if (!wrote) {
        Fail(std::string("cannot write ") + path);
        return false;
    }
    return true;
}

bool DeleteFileAndFolder(const char *path)
{
    std::string text = path;
    DeleteFileA(path);
    RemoveDirectoryA(text.substr(0, text.rfind('\\')).c_str());
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        Fail(std::string("cannot delete ") + path);
        return false;
    }
    return true;
}
