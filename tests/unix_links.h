// Links made the way Linux makes them, inside the test's Wine prefix. Wine 8
// makes no link of its own (CreateSymbolicLink says yes and makes nothing),
// but it runs a Linux program given by its Z: path, so the tests start ln
// and chmod themselves.
#pragma once

#include <windows.h>

#include <string>

// The Linux path of a path of the prefix; empty when Wine cannot say.
inline std::string UnixPath(const std::string &path)
{
    using Convert = char *(CDECL *)(const WCHAR *);
    auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH))
        return "";
    char *unix = convert(wide);
    if (!unix)
        return "";
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a Linux program of /bin with its arguments and waits for it; whether
// it ran to its end. Wine gives no handle to wait on for a Linux program
// (the wait fails at once, the handle invalid), so the program runs under
// sh, which then makes a marker file that the test waits for. A loaded
// machine can take seconds to start one: a caller must never go on before
// the program is done.
inline bool RunLinux(const std::string &commandLine)
{
    static int runs = 0;
    const std::string marker =
        "C:\\linux-done-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++runs);
    const std::string unixMarker = UnixPath(marker);
    if (unixMarker.empty())
        return false;
    // The command becomes one argument of sh: its double quotes escaped as
    // the system's command-line parsing reads them.
    std::string escaped;
    for (char character : commandLine)
        escaped += character == '"' ? std::string("\\\"") : std::string(1, character);
    std::string line = "Z:\\bin\\sh -c \"" + escaped + "; touch '" + unixMarker + "'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    for (int waited = 0; waited < 120000; waited += 20) {
        if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
            DeleteFileA(marker.c_str());
            return true;
        }
        Sleep(20);
    }
    return false;
}

// A symbolic link at `link` to `target`, both paths of the prefix. The
// target need not exist.
inline bool MakeUnixSymlink(const std::string &link, const std::string &target)
{
    std::string unixLink = UnixPath(link);
    std::string unixTarget = UnixPath(target);
    return !unixLink.empty() && !unixTarget.empty() && RunLinux("ln -s \"" + unixTarget + "\" \"" + unixLink + "\"");
}

// Gives the folder the Linux mode `mode` (such as "777").
inline bool ChangeUnixMode(const std::string &folder, const std::string &mode)
{
    std::string unixFolder = UnixPath(folder);
    return !unixFolder.empty() && RunLinux("chmod " + mode + " \"" + unixFolder + "\"");
}
