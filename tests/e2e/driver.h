// A driver that runs the installer as a separate process and works its
// windows from outside, as a user would: it finds the windows of the
// installer's process, reads their texts, clicks buttons and presses keys.
// The driver and the installer run in the same Wine prefix.
//
// Every function that can fail reports the failure through the reporter set
// with SetFailureReporter (a test program hands it to GoogleTest) and returns
// null or false; a wait that times out also kills the installer.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

enum class PageKind { Welcome, Licence, Directory, Ready, Finish, Error, Unknown };

// "welcome", "licence", "directory", "ready", "finish", "error", "unknown".
const char *PageName(PageKind kind);

using FailureReporter = void (*)(const std::string &message);
void SetFailureReporter(FailureReporter reporter);

struct Installer {
    HANDLE process;
    DWORD processId;
    DWORD threadId;
};

// ---- The process

// Starts the installer (the executable named at build time, or `path`),
// with `arguments` after its quoted name on the command line.
bool StartInstaller(Installer *installer, const char *path = nullptr, const std::string &arguments = "");
// Ends the installer if it still runs, and closes its handles.
void KillInstaller(Installer *installer);
// Waits for the installer to end by itself; its exit code goes to `exitCode`.
bool WaitForExit(Installer *installer, DWORD *exitCode);
bool IsRunning(const Installer &installer);

// ---- Finding windows (null when there is none)

// The top-level windows of a process, in the system's order. Found without
// a message to the process, whose thread may be stuck.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The top-level window of class "Install" with the caption "Install".
HWND FindMainWindow(const Installer &installer);
// The page dialog inside the main window.
HWND FindCurrentPage(const Installer &installer);
// The error page: a top-level "Install" popup owned by the main window.
HWND FindErrorPage(const Installer &installer);
// A visible message box of the installer.
HWND FindMessageBox(const Installer &installer);
// The directory chooser: a top-level "Install" popup owned by the main
// window, captioned "Choose Directory".
HWND FindChooser(const Installer &installer);
// Which page a dialog is, told by its control ids.
PageKind IdentifyPage(HWND dialog);

// ---- Waiting (bounded; a time-out fails the test and kills the installer)

// Waits until the page is shown and set up: its window exists, the
// installer has come back to its message loop and the keyboard focus is
// inside the page. Returns the page's window (the error page's for Error).
HWND WaitForPage(Installer *installer, PageKind kind);
// Waits until the directory chooser is shown and filled and the installer
// is back in its loop with the focus inside the chooser.
HWND WaitForChooser(Installer *installer);
// Waits for a message box of the installer that has its text.
HWND WaitForMessageBox(Installer *installer);
// Waits until `check` holds (polled); what it waits for names it in the
// failure.
bool WaitUntil(Installer *installer, const std::string &what, const std::function<bool()> &check);
// Waits until `window` no longer exists.
bool WaitUntilGone(Installer *installer, HWND window, const char *what);
// Lets the installer's loop handle everything queued for it so far, and
// what that posts in turn.
bool Settle(Installer *installer);

// ---- Reading

// The text of a window or of a dialog's control, read with WM_GETTEXT.
std::string ReadText(HWND window);
std::string ReadItemText(HWND dialog, int controlId);
// The items of another process's list box or combo box.
std::vector<std::string> ReadListItems(HWND list);
std::vector<std::string> ReadComboItems(HWND combo);
// The window that has the keyboard focus in the installer's thread.
HWND FocusedWindow(const Installer &installer);
// The installer's windows, one per line, for failure messages.
std::string DescribeWindows(const Installer &installer);

// ---- Acting

// Clicks a button of a dialog; fails when the button is missing, hidden or
// disabled (Wine would click a disabled button). The click is posted, so it
// may open a message box.
bool Click(Installer *installer, HWND dialog, int controlId);
// Presses and releases a key in the focused control, through the message
// loop as the keyboard would.
bool PressKey(Installer *installer, WORD virtualKey);
// Only the key-down of a key, `count` times, through the system's input
// queue: the installer takes each from the queue for the window that has the
// focus at the time it fetches the message.
bool SendKeyDowns(Installer *installer, WORD virtualKey, int count);
// Clicks a list box's item with the real mouse (SendInput), once or twice
// in quick succession; the item is scrolled into view first.
bool ClickListItem(Installer *installer, HWND list, int index, int clicks);
// Gives a control of a dialog the focus, as Tab would (WM_NEXTDLGCTL).
bool FocusControl(Installer *installer, HWND dialog, int controlId);
// Clicks the main window's close box (the system menu's Close command).
bool CloseMainWindow(Installer *installer);
// Checks the box asking "Do you want to stop installation?" (text, caption,
// owner) and answers it with IDYES or IDNO.
bool AnswerStopQuestion(Installer *installer, HWND expectedOwner, int answer);
// Checks a message box that tells something and has one button, OK
// (caption, owner), answers it with OK and hands back its text; "" when no
// such box came.
std::string AnswerNotice(Installer *installer, HWND expectedOwner);

// ---- Files in the prefix

bool MakeFile(const char *path, const char *content);
bool DeleteFileAndFolder(const char *path);
