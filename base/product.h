// The product this installer installs: every name, registry path and
// value. The texts a user reads are in resources/texts/, one file per
// language. The rest of the program is product-neutral.
#pragma once

#include <cstddef>

#include "base/product_version.h"

namespace Product {

// inline: the program holds one copy of each, however many files use it
// (a constexpr array is otherwise copied into every one of them).
inline constexpr char ProductKey[] = "HKLM\\Software\\Orlenby\\Quenlit\\";
inline constexpr char DirectorySuffix[] = "\\Orlenby\\Quenlit";

inline constexpr char DictionaryEntry[] = "Italian.dic";
inline constexpr char UninstallerEntry[] = PRODUCT_UNINSTALLER_FILE;

// The system's uninstall entry, and its values as registry paths.
#define PRODUCT_UNINSTALL_KEY "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\OrlenbyQuenlit\\"
#define PRODUCT_DISPLAY_NAME "DisplayName"
#define PRODUCT_UNINSTALL_STRING "UninstallString"
#define PRODUCT_CONTACT "Contact"
#define PRODUCT_PUBLISHER "Publisher"
#define PRODUCT_HELP_LINK "HelpLink"
#define PRODUCT_URL_INFO_ABOUT "URLInfoAbout"
#define PRODUCT_DISPLAY_VERSION "DisplayVersion"
#define PRODUCT_DISPLAY_ICON "DisplayIcon"
#define PRODUCT_INSTALL_LOCATION "InstallLocation"
#define PRODUCT_ESTIMATED_SIZE "EstimatedSize"
#define PRODUCT_NO_MODIFY "NoModify"
#define PRODUCT_NO_REPAIR "NoRepair"
#define PRODUCT_QUIET_UNINSTALL_STRING "QuietUninstallString"
#define PRODUCT_INSTALL_DATE "InstallDate"
inline constexpr char UninstallKey[] = PRODUCT_UNINSTALL_KEY;
inline constexpr char DisplayNamePath[] = PRODUCT_UNINSTALL_KEY PRODUCT_DISPLAY_NAME;
inline constexpr char UninstallStringPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_UNINSTALL_STRING;
inline constexpr char ContactPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_CONTACT;
inline constexpr char PublisherPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_PUBLISHER;
inline constexpr char HelpLinkPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_HELP_LINK;
inline constexpr char URLInfoAboutPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_URL_INFO_ABOUT;
inline constexpr char DisplayVersionPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_DISPLAY_VERSION;
inline constexpr char DisplayIconPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_DISPLAY_ICON;
inline constexpr char InstallLocationPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_INSTALL_LOCATION;
inline constexpr char EstimatedSizePath[] = PRODUCT_UNINSTALL_KEY PRODUCT_ESTIMATED_SIZE;
inline constexpr char NoModifyPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_NO_MODIFY;
inline constexpr char NoRepairPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_NO_REPAIR;
inline constexpr char QuietUninstallStringPath[] = PRODUCT_UNINSTALL_KEY PRODUCT_QUIET_UNINSTALL_STRING;
inline constexpr char InstallDatePath[] = PRODUCT_UNINSTALL_KEY PRODUCT_INSTALL_DATE;

// The product's texts in the uninstall entry.
inline constexpr char DisplayName[] = PRODUCT_COMPANY "'s " PRODUCT_NAME;
inline constexpr char Publisher[] = PRODUCT_COMPANY;
// The same text as Publisher, held once.
inline constexpr const char *Contact = Publisher;
inline constexpr char HelpLink[] = "mailto:support@quenlit.example";
inline constexpr char URLInfoAbout[] = "https://www.quenlit.example/";
inline constexpr char DisplayVersion[] = PRODUCT_VERSION_TEXT;

// What a value of the uninstall key holds.
enum UninstallValueKind : unsigned char {
    ProductText,    // `text` itself
    DirectoryValue, // the install directory, formatted by `text`
    // The uninstall command ("D\Uninstall.exe" "D\install.log", 2n + 31
    // characters for a directory of n), formatted by `text`.
    CommandValue,
    DateValue, // today's date, YYYYMMDD
    SizeValue, // a number: the installed files' size in KiB
    FlagValue, // a number: 1
};
// A value of the uninstall key: its name, what it holds and its text. The
// names are held in the table and the texts are arrays of their own, so
// that the program holds one copy of each, whichever files use the table.
inline constexpr size_t UninstallValueNameSize = sizeof PRODUCT_QUIET_UNINSTALL_STRING; // the longest
struct UninstallValue {
    char name[UninstallValueNameSize];
    UninstallValueKind kind;
    const char *text;
};
inline constexpr char ValueFormat[] = "%s";
inline constexpr char IconFormat[] = "%s\\" PRODUCT_UNINSTALLER_FILE ",0";
inline constexpr char QuietFormat[] = "%s /S";
// The values of the uninstall key, in the order the installer writes them.
// The installer, the record's reader and the uninstaller all take them from
// here, each name joined to UninstallKey. A record of an earlier version
// names only the first six; it stays valid.
inline constexpr UninstallValue UninstallValues[] = {
    {PRODUCT_DISPLAY_NAME, ProductText, DisplayName},
    {PRODUCT_UNINSTALL_STRING, CommandValue, ValueFormat},
    {PRODUCT_CONTACT, ProductText, Contact},
    {PRODUCT_PUBLISHER, ProductText, Publisher},
    {PRODUCT_HELP_LINK, ProductText, HelpLink},
    {PRODUCT_URL_INFO_ABOUT, ProductText, URLInfoAbout},
    {PRODUCT_DISPLAY_VERSION, ProductText, DisplayVersion},
    {PRODUCT_INSTALL_LOCATION, DirectoryValue, ValueFormat},
    {PRODUCT_DISPLAY_ICON, DirectoryValue, IconFormat},
    {PRODUCT_QUIET_UNINSTALL_STRING, CommandValue, QuietFormat},
    {PRODUCT_INSTALL_DATE, DateValue, nullptr},
    {PRODUCT_ESTIMATED_SIZE, SizeValue, nullptr},
    {PRODUCT_NO_MODIFY, FlagValue, nullptr},
    {PRODUCT_NO_REPAIR, FlagValue, nullptr},
};
inline constexpr int UninstallValueCount = sizeof UninstallValues / sizeof UninstallValues[0];
#undef PRODUCT_UNINSTALL_KEY
#undef PRODUCT_DISPLAY_NAME
#undef PRODUCT_UNINSTALL_STRING
#undef PRODUCT_CONTACT
#undef PRODUCT_PUBLISHER
#undef PRODUCT_HELP_LINK
#undef PRODUCT_URL_INFO_ABOUT
#undef PRODUCT_DISPLAY_VERSION
#undef PRODUCT_DISPLAY_ICON
#undef PRODUCT_INSTALL_LOCATION
#undef PRODUCT_ESTIMATED_SIZE
#undef PRODUCT_NO_MODIFY
#undef PRODUCT_NO_REPAIR
#undef PRODUCT_QUIET_UNINSTALL_STRING
#undef PRODUCT_INSTALL_DATE

// The object that both programs hold for their whole run, so that one
// install or removal of the product runs at a time, in every session.
inline constexpr char RunningLockName[] = "Global\\OrlenbyQuenlitSetup";

} // namespace Product
