/*
 * Checks an install directory before anything changes and prepares it for the install.
 * CanonicalDirectory brings the typed text to one form. JudgeDirectory then refuses that form for
 * a problem of its own, for a valid install record in a different directory named by the product
 * key, or for files of the product's names that no record of ours claims. AcceptDirectory runs
 * this for the directory page and asks about such files; on Yes it stores the directory in
 * KeepBesideIn, and KeepFilesBeside later renames those files there.
 */
#include "shell/install_directory.h"

#include <cstring>

#include "base/product.h"
#include "install/record_writer.h"
#include "shell/window.h"
#include "system/files.h"
#include "system/os.h"
#include "system/registry.h"
#include "system/run_log.h"
#include "system/texts.h"

#include "installer_texts.h"

char KeepBesideIn[PathTextSize];

static constexpr char KeptSuffix[] = " (before " PRODUCT_NAME ")";

DirectoryProblem CanonicalDirectory(const char *text, char *canonical, size_t *badName)
{
    char typed[PathTextSize];
    // Failing here means the text does not fit PathTextSize; `canonical` then gets the raw text,
    // cut to fit, so the message can show what was typed.
    if (!NormalizePath(text, strlen(text), typed)) {
        FormatText(canonical, PathTextSize, "%s", text);
        return DirectoryTooLong;
    }
    // Until the resolved form replaces it, `canonical` holds the typed form, so a refusal by the
    // first check describes the path as typed.
    memcpy(canonical, typed, sizeof typed);
    // A name the system would trim ("Q." is "Q") is refused as typed, before
    // the system's resolving hides it; "." and ".." are resolved by it.
    DirectoryProblem problem = CheckDirectory(typed, true, badName);
    if (problem != DirectoryClean)
        return problem;
    char full[PathTextSize];
    DWORD length = 0;
    // A length that does not fit `full` is refused as too long rather than used as a cut path.
    if (OsGetFullPathName(typed, sizeof full, full, &length) != Ok || length >= sizeof full)
        return DirectoryTooLong;
    NormalizePath(full, length, canonical);
    // The resolved form is checked again, because resolving can produce what the typed text hid:
    // "C:\x\.." becomes the drive root "C:\".
    return CheckDirectory(canonical, false, badName);
}

static void DescribeProblem(DirectoryProblem problem, const char *path, size_t badName, char *why)
{
    switch (problem) {
    case DirectoryDevicePath:
        FormatText(why, VerdictTextSize, UserText(TextDevicePath), path, UserText(TextTypeInstead));
        break;
    case DirectoryNetwork:
        FormatText(why, VerdictTextSize, UserText(TextNetworkFolder), path, UserText(TextTypeInstead));
        break;
    case DirectoryDriveRoot:
        FormatText(why, VerdictTextSize, UserText(TextDriveRoot), path, path);
        break;
    case DirectoryBadName:
        // The bad name is printed only up to its next backslash: in "C:\Q.\x" with badName 3, the
        // width is 2 and "Q." is shown.
        FormatText(why, VerdictTextSize, UserText(TextBadName), static_cast<int>(strcspn(path + badName, "\\")), path + badName, path);
        break;
    case DirectoryTooLong:
        FormatText(why, VerdictTextSize, UserText(TextTooLong), path, static_cast<unsigned>(MaxDirectoryLength));
        break;
    default:
        FormatText(why, VerdictTextSize, UserText(TextNotFullPath), path, UserText(TextTypeInstead));
        break;
    }
}

bool ReadInstalledDirectory(char *directory)
{
    char stored[PathTextSize];
    DWORD size = sizeof stored;
    size_t badName;
    // An empty value counts as no install, the same as a missing one.
    return ReadRegistryValue(Product::ProductKey, stored, &size) == Ok && size != 0 &&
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
    // The extra bit RecordFileCount stands for the record file itself, claimed when ReadRecordIn
    // reports it as ours.
    unsigned claimed = record.files | (ours ? 1u << RecordFileCount : 0);
    unsigned notOurs = 0;
    for (unsigned i = 0; i <= RecordFileCount; ++i) {
        char path[PathTextSize + sizeof RecordFileName];
        FormatText(path, sizeof path, "%s\\%s", directory, ProductNames[i]);
        FileKind kind;
        GetFileKind(path, &kind);
        // Only a plain file sets a bit; a directory of the same name is not counted.
        if (kind == File && !(claimed & (1u << i)))
            notOurs |= 1u << i;
    }
    return notOurs;
}

// The name a file not ours is kept under: "Italian (before Quenlit).dic".
static void KeptBesideName(const char *name, char *kept)
{
    const char *extension = strrchr(name, '.');
    FormatText(kept, PathTextSize, "%.*s%s%s", static_cast<int>(extension - name), name, KeptSuffix, extension);
}

// A line per file not ours, with the name it would be kept under.
static bool ListFilesNotOurs(const char *directory, char *why)
{
    unsigned notOurs = FilesNotOurs(directory);
    if (notOurs == 0)
        return false;
    int length = FormatText(why, VerdictTextSize, UserText(TextNotOurs), directory);
    // The loop stops once the text is full or FormatText reports an error; the list may then be
    // cut short, but true still says that such files were found.
    for (unsigned i = 0; i <= RecordFileCount && length > 0 && length < static_cast<int>(VerdictTextSize); ++i) {
        if (!(notOurs & (1u << i)))
            continue;
        char kept[PathTextSize];
        KeptBesideName(ProductNames[i], kept);
        length += FormatText(why + length, VerdictTextSize - length, UserText(TextNotOursFile), ProductNames[i], kept);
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
    char installed[PathTextSize];
    bool ours;
    InstallRecord record;
    // A product key whose directory no longer holds a valid record does not block this directory.
    if (ReadInstalledDirectory(installed) && !SamePathText(installed, canonical) &&
        ReadRecordIn(installed, &ours, &record) == RecordValid) {
        FormatText(why, VerdictTextSize, UserText(TextOtherInstall), installed, canonical);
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
        char path[PathTextSize + sizeof RecordFileName];
        char name[PathTextSize];
        char kept[PathTextSize + sizeof KeptSuffix];
        FormatText(path, sizeof path, "%s\\%s", directory, ProductNames[i]);
        KeptBesideName(ProductNames[i], name);
        FormatText(kept, sizeof kept, "%s\\%s", directory, name);
        // With no flags, the move does not replace an existing file, so a kept name already in use
        // fails here and ends the loop; renames made before it stay.
        status = OsMoveFileEx(path, kept, 0);
        RunLog("kept beside: %s as %s: %s", path, kept, ResultText(status));
    }
    return status;
}

bool AcceptDirectory(HWND page, char *buffer)
{
    char canonical[PathTextSize];
    char why[VerdictTextSize + 160];
    DirectoryVerdict verdict = JudgeDirectory(buffer, canonical, why);
    if (verdict == DirectoryNotOurs) {
        // The extra 160 bytes of `why` leave room for this question after a full verdict text.
        strcat(why, UserText(TextNotOursQuestion));
        if (MessageBoxA(page, why, UserText(TextCaption), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
        // KeepBesideIn is set only on Yes; nothing here clears it when another directory is
        // accepted later.
        memcpy(KeepBesideIn, canonical, sizeof canonical);
        verdict = DirectoryAccepted;
    } else if (verdict != DirectoryAccepted) {
        RunLog("directory page: %s", why);
        MessageBoxA(page, why, UserText(TextCaption), MB_OK | MB_ICONWARNING);
        return false;
    }
    // The caller's buffer must hold PathTextSize bytes, since the whole canonical buffer is
    // copied.
    memcpy(buffer, canonical, sizeof canonical);
    return true;
}
