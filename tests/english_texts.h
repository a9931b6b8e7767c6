// The English texts as the tests know them: the installer must show these
// exactly when the user's language is English or one the program does not
// carry (resources/texts/installer.en.txt is the program's copy).
#pragma once

namespace English {

inline constexpr char Welcome1[] = "This program will install the Italian dictionary on your computer";
inline constexpr char Welcome2[] =
    "It is a good idea to ensure that no other programs are running whilst installation is taking place";
inline constexpr char Welcome3[] = "";

inline constexpr char LicenceUpper[] = "Please read the licence agreement below. Scroll through all of it.";
inline constexpr char LicenceLower[] = "If you have read the agreement and accept it, click on Agree to continue.";
inline constexpr char LicenceEntry[] = "licence.txt";

inline constexpr char DirectoryText[] =
    "Quenlit will be installed in the directory below. You can click on the browse button to pick a different "
    "directory.";

inline constexpr char Ready1[] = "You are now ready to install Quenlit.";
inline constexpr char Ready2[] = "Click on Continue to commence installation.";
inline constexpr char Ready3[] = "";

inline constexpr char Finish1[] = "";
inline constexpr char Finish2[] = "The installation of Quenlit is now complete";
inline constexpr char Finish3[] = "Click on OK to finish this program";

inline constexpr char UninstallCaption[] = "Uninstall Quenlit";
inline constexpr char AlreadyRunningText[] = "An installation or removal of Quenlit is already running.";

} // namespace English
