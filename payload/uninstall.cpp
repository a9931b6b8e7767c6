// The product's uninstaller. Removal is not offered by this version: the
// program says so and leaves everything in place.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    MessageBoxA(nullptr,
                "Orlenby's Quenlit cannot be removed automatically by this version.\r\n"
                "Delete its folder to remove the dictionary.",
                "Uninstall Quenlit", MB_ICONINFORMATION | MB_OK);
    return 0;
}
