#include "shell/install_directory.h"

#include <cstring>

#include "base/product.h"
#include "install/install_log.h"
#include "shell/window.h"
#include "system/files.h"
#include "system/os.h"
#include "system/registry.h"
#include "system/run_log.h"

char KeepBesideIn[RecordPathSize];

// What a user can type instead, in every refusal.
#define TYPE_INSTEAD " Type a folder on a local drive, such as C:\\Program Files\\" PRODUCT_COMPANY "\\" PRODUCT_NAME "."
static constexpr char KeptSuffix[] = " (before " PRODUCT_NAME ")";

DirectoryProblem CanonicalDirectory(const char *text, char *canonical, size_t *badName)
{
    char typed[RecordPathSize];
    if (!NormalizePath(text, strlen(text), typed)) {
        FormatText(canonical, RecordPathSize, "%s", text);
        return DirectoryTooLong;
    }
    memcpy(canonical, typed, sizeof typed);
    // A name the system would trim ("Q." is "Q") is refused as typed, before
    // the system's resolving hides it; "." and ".." are resolved by it.
    DirectoryProblem problem = CheckDirectory(typed, true, badName);
    if (problem != DirectoryClean)
        return problem;
    char full[RecordPathSize];
    DWORD length = 0;
    if (OsGetFullPathName(typed, sizeof full, full, &length) != Ok || length >= sizeof full)
        return DirectoryTooLong;
    NormalizePath(full, length, canonical);
    return CheckDirectory(canonical, false, badName);
}

static void DescribeProblem(DirectoryProblem problem, const char *path, size_t badName, char *why)
{
    switch (problem) {
    case DirectoryDevicePath:
        FormatText(why, VerdictTextSize, "\"%s\" is a device path (\\\\?\\ or \\\\.\\)." TYPE_INSTEAD, path);
        break;
    case DirectoryNetwork:
        FormatText(why, VerdictTextSize,
                   "\"%s\" is a network folder. " PRODUCT_NAME " is installed for this computer, on one of its own "
                   "drives: the installer runs as an administrator, who may not see your network drives and shares."
                   TYPE_INSTEAD,
                   path);
        break;
    case DirectoryDriveRoot:
        FormatText(why, VerdictTextSize,
                   "\"%s\" is the root of a drive, and " PRODUCT_NAME " needs a folder of its own. Type a folder "
                   "on that drive, such as %s" PRODUCT_NAME ".",
                   path, path);
        break;
    case DirectoryBadName:
        FormatText(why, VerdictTextSize,
                   "The folder name \"%.*s\" in \"%s\" cannot be used. A name may not end in a dot or a space, hold "
                   "any of : * ? \" < > |, or be a device name such as CON, NUL, COM1 or LPT1. Type another name.",
                   static_cast<int>(strcspn(path + badName, "\\")), path + badName, path);
        break;
    case DirectoryTooLong:
        FormatText(why, VerdictTextSize,
                   "\"%s\" is too long: the install directory may have at most %u characters. Type a shorter path.",
                   path, static_cast<unsigned>(MaxDirectoryLength));
        break;
    default:
        FormatText(why, VerdictTextSize, "\"%s\" is not a full path." TYPE_INSTEAD, path);
        break;
    }
}

bool ReadInstalledDirectory(char *directory)
{
    // The registry reader cuts and restores the path it is given, so it
    // gets a modifiable copy.
    char productKey[sizeof Product::ProductKey];
    memcpy(productKey, Product::ProductKey, sizeof productKey);
    char stored[RecordPathSize];
    DWORD size = sizeof stored;
    size_t badName;
    return ReadRegistryValue(productKey, stored, &size) == Ok && size != 0 &&
           CanonicalDirectory(stored, directory, &badName) == DirectoryClean;
}

// The product's names in the order of the bits of FilesNotOurs.
static const char *const ProductNames[] = {Product::DictionaryEntry, Product::UninstallerEntry, RecordFileName};

// Bit i: a file of the name ProductNames[i] stands in `directory`, and no
// record of ours claims it (install.log itself: it is not a record of ours).
static unsigned FilesNotOurs(const char *directory)
{
    bool ours;
    InstallRecord record;
    if (ReadRecordIn(directory, &ours, &record) != RecordValid)
        record.files = 0;
    unsigned claimed = record.files | (ours ? 1u << RecordFileCount : 0);
    unsigned notOurs = 0;
    for (unsigned i = 0; i <= RecordFileCount; ++i) {
        char path[RecordPathSize + sizeof RecordFileName];
        FormatText(path, sizeof path, "%s\\%s", directory, ProductNames[i]);
        FileKind kind;
        GetFileKind(path, &kind);
        if (kind == File && !(claimed & (1u << i)))
            notOurs |= 1u << i;
    }
    return notOurs;
}

// The name a file not ours is kept under: "Italian (before Quenlit).dic".
static void KeptBesideName(const char *name, char *kept)
{
    const char *extension = strrchr(name, '.');
    FormatText(kept, RecordPathSize, "%.*s%s%s", static_cast<int>(extension - name), name, KeptSuffix, extension);
}

// A line per file not ours, with the name it would be kept under.
static bool ListFilesNotOurs(const char *directory, char *why)
{
    unsigned notOurs = FilesNotOurs(directory);
    if (notOurs == 0)
        return false;
    int length = FormatText(why, VerdictTextSize,
                            "%s holds files that were not installed by " PRODUCT_NAME
                            ", and the installer neither replaces nor deletes them:",
                            directory);
    for (unsigned i = 0; i <= RecordFileCount && length > 0 && length < static_cast<int>(VerdictTextSize); ++i) {
        if (!(notOurs & (1u << i)))
            continue;
        char kept[RecordPathSize];
        KeptBesideName(ProductNames[i], kept);
        length += FormatText(why + length, VerdictTextSize - length, "\r\n    %s (it would be kept as \"%s\")",
                             ProductNames[i], kept);
    }
    return true;
}

DirectoryVerdict JudgeDirectory(const char *text, char *canonical, char *why)
{
    size_t badName = 0;
    DirectoryProblem problem = CanonicalDirectory(text, canonical, &badName);
    if (problem != DirectoryClean) {
        DescribeProblem(problem, canonical, badName, why);
        return DirectoryRefused;
    }
    // One install on the computer: another directory's install, whose
    // record the uninstaller would still honour, would be orphaned by the
    // program-list entry this install writes.
    char installed[RecordPathSize];
    bool ours;
    InstallRecord record;
    if (ReadInstalledDirectory(installed) && !SamePathText(installed, canonical) &&
        ReadRecordIn(installed, &ours, &record) == RecordValid) {
        FormatText(why, VerdictTextSize,
                   PRODUCT_NAME " is already installed in %s. To update it, install it into that directory. To "
                   "install it into %s instead, first remove it (Settings, Apps; or the Control Panel's Programs "
                   "and Features), then run this installer again.",
                   installed, canonical);
        return DirectoryOtherInstall;
    }
    return ListFilesNotOurs(canonical, why) ? DirectoryNotOurs : DirectoryAccepted;
}

Status KeepFilesBeside(const char *directory)
{
    unsigned notOurs = FilesNotOurs(directory);
    Status status = Ok;
    for (unsigned i = 0; i <= RecordFileCount && status == Ok; ++i) {
        if (!(notOurs & (1u << i)))
            continue;
        char path[RecordPathSize + sizeof RecordFileName];
        char name[RecordPathSize];
        char kept[RecordPathSize + sizeof KeptSuffix];
        FormatText(path, sizeof path, "%s\\%s", directory, ProductNames[i]);
        KeptBesideName(ProductNames[i], name);
        FormatText(kept, sizeof kept, "%s\\%s", directory, name);
        status = OsMoveFileEx(path, kept, 0);
        RunLog("kept beside: %s as %s: %s", path, kept, ResultText(status));
    }
    return status;
}

bool AcceptDirectory(HWND page, char *buffer)
{
    char canonical[RecordPathSize];
    char why[VerdictTextSize + 160];
    DirectoryVerdict verdict = JudgeDirectory(buffer, canonical, why);
    if (verdict == DirectoryNotOurs) {
        strcat(why, "\r\n\r\nYes: keep them in this folder under those names when the install runs.\r\nNo: choose "
                    "another directory.");
        if (MessageBoxA(page, why, InstallClassName, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
        memcpy(KeepBesideIn, canonical, sizeof canonical);
        verdict = DirectoryAccepted;
    } else if (verdict != DirectoryAccepted) {
        RunLog("directory page: %s", why);
        MessageBoxA(page, why, InstallClassName, MB_OK | MB_ICONWARNING);
        return false;
    }
    memcpy(buffer, canonical, sizeof canonical);
    return true;
}
