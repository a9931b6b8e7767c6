// The process entry, in place of the C runtime's start-up (the programs link
// with -nostartfiles, see cmake/windows.cmake). That start-up prepares what
// our programs never use (argc/argv, the environment, floating point, thread
// locals, static constructors) and costs about 10 KB. msvcrt.dll sets itself
// up when it is loaded, so its functions need nothing from here. There are no
// static constructors to run: the build stops when one is linked in
// (cmake/print_stub_size.cmake). No program of ours reads WinMain's command
// line either, so it is given none (null): one that takes arguments asks
// GetCommandLineA, as the uninstaller does.
#include <windows.h>

// The loader calls the entry with a stack aligned to 4 bytes only; the
// attribute realigns it for code compiled for a 16-byte aligned stack.
extern "C" __attribute__((force_align_arg_pointer, noreturn)) void WinMainCRTStartup()
{
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    int showCommand = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, showCommand)));
}
