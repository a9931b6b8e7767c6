#include "system/folder_security.h"

#include <aclapi.h>
#include <sddl.h>

#include <cstring>

#include "system/files.h"

namespace {

// The program-files folder's own entries, less those of the system's
// installer service and the application packages. 0x1200a9 is read, list
// and run (FILE_GENERIC_READ | FILE_GENERIC_EXECUTE); OICI hands each entry
// down to files and folders, P keeps the parent's entries out.
constexpr char ProductFolderEntries[] =
    "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;AU)";

// The rights that change a folder or what it holds: add a file or a folder,
// delete one inside or the folder itself, change the permissions or the
// owner, and the generic rights that include them. Of a folder above, those
// that move it or what it holds away, so that another folder can take its
// place: adding beside it changes nothing of ours.
constexpr DWORD ChangeRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                               WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
constexpr DWORD MoveRights = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;
constexpr size_t FolderPathSize = 520;

// Accounts whose rights are no one else's: the system, the administrators,
// the system's installer service, the creator owner and the owner rights
// (both stand for the owner, who is checked as such).
const char *const TrustedSids[] = {
    "S-1-5-18",
    "S-1-5-32-544",
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
    "S-1-3-0",
    "S-1-3-4",
};

bool IsTrusted(PSID sid, PSID self)
{
    if (self && EqualSid(sid, self))
        return true;
    char *text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text))
        return false;
    bool trusted = false;
    for (const char *known : TrustedSids)
        trusted |= strcmp(text, known) == 0;
    LocalFree(text);
    return trusted;
}

// The account of the running process, in `buffer`; null when it cannot be
// read.
PSID ReadOwnAccount(TOKEN_USER *buffer, DWORD size)
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    BOOL read = GetTokenInformation(token, TokenUser, buffer, size, &size);
    CloseHandle(token);
    return read ? buffer->User.Sid : nullptr;
}

} // namespace

Status ProductFolderSecurity(SECURITY_ATTRIBUTES **security)
{
    static SECURITY_ATTRIBUTES attributes;
    *security = nullptr;
    if (!attributes.lpSecurityDescriptor &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorA(ProductFolderEntries, SDDL_REVISION_1,
                                                              &attributes.lpSecurityDescriptor, nullptr))
        return ReportLastError("ConvertStringSecurityDescriptorToSecurityDescriptor", nullptr);
    attributes.nLength = sizeof attributes;
    *security = &attributes;
    return Ok;
}

bool OthersCanChange(PSECURITY_DESCRIPTOR descriptor, PSID self, FolderPlace place)
{
    DWORD rights = place == TheFolder ? ChangeRights : MoveRights;
    PSID owner = nullptr;
    BOOL defaulted;
    if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !IsTrusted(owner, self))
        return true;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present || !dacl)
        return true;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *entry;
        if (!GetAce(dacl, i, reinterpret_cast<void **>(&entry)))
            return true;
        BYTE type = entry->Header.AceType;
        bool denies = type == ACCESS_DENIED_ACE_TYPE || type == ACCESS_DENIED_OBJECT_ACE_TYPE ||
                      type == ACCESS_DENIED_CALLBACK_ACE_TYPE || type == ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE;
        // An entry only for what is made inside does not reach a folder
        // above: what is inside it, up to ours, was there before.
        bool notHere = place == AFolderAbove && (entry->Header.AceFlags & INHERIT_ONLY_ACE);
        if (denies || notHere || !(entry->Mask & rights))
            continue;
        // Object entries keep their account further on: read as anyone's.
        bool plain = type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE;
        if (!plain || !IsTrusted(&entry->SidStart, self))
            return true;
    }
    return false;
}

// Ok when others can neither change the folder (`place`) nor, for a folder
// above, move it; refused, or the failure to read its descriptor, otherwise.
static Status CheckFolder(const char *folder, FolderPlace place, PSID self)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD code = GetNamedSecurityInfoA(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (code != ERROR_SUCCESS)
        return ReportCodeError(static_cast<int32_t>(code), "GetNamedSecurityInfo", "%s", folder);
    bool open = OthersCanChange(descriptor, self, place);
    LocalFree(descriptor);
    if (open)
        return ReportOwnError("Other users of this computer can change or move the folder %s, so nothing is "
                              "installed there. Choose a folder that only administrators can change.",
                              folder);
    return Ok;
}

static bool IsSeparator(char character)
{
    return character == '\\' || character == '/';
}

// The length of the folder above the first `length` characters of `path`
// (a drive's root keeps its separator); 0 above a drive's root or a share.
static size_t ParentLength(const char *path, size_t length)
{
    while (length > 3 && IsSeparator(path[length - 1]))
        --length;
    size_t cut = length;
    while (cut > 0 && !IsSeparator(path[cut - 1]))
        --cut;
    if (cut == 0 || cut == length)
        return 0;
    if (path[1] == ':')
        return cut == 3 ? 3 : cut - 1;
    // \\server\share is the top of a network path.
    for (size_t at = 2; at < cut - 1; ++at)
        if (IsSeparator(path[at]))
            return cut - 1;
    return 0;
}

Status CheckFolderIsProtected(const char *path)
{
    char folder[FolderPathSize];
    size_t length = strlen(path);
    if (length >= sizeof folder)
        return ReportOwnError("The path %s is too long.", path);
    memcpy(folder, path, length + 1);
    union {
        TOKEN_USER user;
        BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    } account;
    PSID self = ReadOwnAccount(&account.user, sizeof account);
    FolderPlace place = TheFolder;
    for (; length != 0; length = ParentLength(folder, length), place = AFolderAbove) {
        folder[length] = '\0';
        FileKind kind;
        GetFileKind(folder, &kind);
        if (kind == Missing)
            continue;
        Status status = kind == Directory ? CheckFolder(folder, place, self) : Ok;
        if (status != Ok)
            return status;
    }
    return Ok;
}
