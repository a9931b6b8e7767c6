// The uninstaller's registry removal: the uninstall entry and the product
// key, each only when it belongs to this install, then the product's keys
// when nothing else is left in them (install/transaction.h).
#include "payload/uninstaller.h"

#include <cstring>

#include "base/product.h"
#include "install/transaction.h"
#include "payload/uninstall_command.h"
#include "system/run_log.h"
#include "system/texts.h"

#include "uninstaller_texts.h"

namespace {

// The key path of a registry path "HKLM\key\value" (the text between the
// root and the last backslash) into `key`.
void KeyOf(const char *registryPath, char *key)
{
    const char *start = strchr(registryPath, '\\') + 1;
    size_t length = static_cast<size_t>(strrchr(registryPath, '\\') - start);
    memcpy(key, start, length);
    key[length] = '\0';
}

// The string value `name` of an open key into `value` (PathTextSize * 3
// bytes); false when there is none or it is not a string.
bool ReadString(HKEY key, const char *name, char *value, DWORD capacity)
{
    DWORD type = 0;
    DWORD size = capacity - 1;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    value[size] = '\0';
    return true;
}

// Whether a stored uninstall command names the record of `directory`.
bool NamesOurRecord(const char *command, const char *directory)
{
    CommandWord words[MaxCommandWords];
    char named[PathTextSize];
    return SplitCommandLine(command, words) == 2 && DirectoryOfRecord(words[1].text, words[1].length, named) &&
           SamePathText(named, directory);
}

void RemoveUninstallEntry(const Record &record, Outcome *outcome)
{
    char key[PathTextSize];
    KeyOf(Product::UninstallKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::UninstallKey, static_cast<DWORD>(result));
        return;
    }
    char command[PathTextSize * 3];
    const char *commandName = strrchr(Product::UninstallStringPath, '\\') + 1;
    bool ours = !ReadString(opened, commandName, command, sizeof command) ||
                NamesOurRecord(command, record.directory);
    RegCloseKey(opened);
    if (!ours) {
        NoteLeftBecause(outcome, Product::UninstallKey, UserText(TextKeyOfAnotherInstall));
        return;
    }
    result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
    if (result == ERROR_SUCCESS)
        RunLog("removed %s", Product::UninstallKey);
    else if (!IsGone(static_cast<DWORD>(result)))
        NoteLeft(outcome, Product::UninstallKey, static_cast<DWORD>(result));
}

void RemoveProductKey(const Record &record, Outcome *outcome)
{
    char key[PathTextSize];
    KeyOf(Product::ProductKey, key);
    HKEY opened;
    LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened);
    if (result != ERROR_SUCCESS) {
        if (!IsGone(static_cast<DWORD>(result)))
            NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        return;
    }
    char stored[PathTextSize * 3];
    char normal[PathTextSize];
    if (ReadString(opened, "", stored, sizeof stored)) {
        // A product key that names another directory belongs to another
        // install of the product, which stays usable.
        if (NormalizePath(stored, strlen(stored), normal) && SamePathText(normal, record.directory)) {
            result = RegDeleteValueA(opened, "");
            if (result == ERROR_SUCCESS)
                RunLog("removed %s", Product::ProductKey);
            else if (!IsGone(static_cast<DWORD>(result)))
                NoteLeft(outcome, Product::ProductKey, static_cast<DWORD>(result));
        } else {
            NoteLeftBecause(outcome, Product::ProductKey, UserText(TextKeyNamesAnotherDirectory));
        }
    }
    RegCloseKey(opened);
    // The product's key, then its maker's, each when nothing else is in it.
    char path[sizeof Product::ProductKey];
    memcpy(path, Product::ProductKey, sizeof path);
    *strrchr(path, '\\') = '\0';
    RemoveEmptyKey(path);
    *strrchr(path, '\\') = '\0';
    RemoveEmptyKey(path);
}

} // namespace

void RemoveRegistryEntries(const Record &record, Outcome *outcome)
{
    if (record.entries.keys & ((1u << RecordUninstallKeys) - 1))
        RemoveUninstallEntry(record, outcome);
    if (record.entries.keys & (1u << RecordProductKey))
        RemoveProductKey(record, outcome);
}
