// Locating the payload archive: the PACKAGE resource of the installer.

#include <windows.h>

#include "package/archive.h"
#include "system/app_instance.h"
#include "system/os.h"

// A call can fail while the system leaves no error code, and its wrapper
// then gives Ok; so each result is also checked before it is used, and a
// null or zero one is refused with a text of its own.
Status LocateResource(const char *name, const char *type, const uint8_t **bytesOut, uint32_t *sizeOut)
{
    HRSRC resource;
    HGLOBAL data;
    const void *bytes = nullptr;
    DWORD size = 0;
    Status status = OsFindResource(AppInstance, name, type, &resource);
    if (status == Ok && resource) {
        status = OsLoadResource(AppInstance, resource, &data);
        if (status == Ok && data) {
            status = OsLockResource(data, &bytes);
            if (status == Ok && bytes)
                status = OsSizeofResource(AppInstance, resource, &size);
        }
    }
    if (status != Ok)
        return status;
    if (size == 0)
        return ReportOwnError("The installer's resource %s cannot be read", name);
    *bytesOut = static_cast<const uint8_t *>(bytes);
    *sizeOut = size;
    return Ok;
}

// The first failed lookup's Status, with the archive left unset; otherwise
// the Status of opening the resource bytes.
Status OpenPackage()
{
    ThePackage.endRecord = nullptr;
    const uint8_t *bytes;
    uint32_t size;
    Status status = LocateResource(PackageResourceName, PackageResourceName, &bytes, &size);
    if (status != Ok)
        return status;
    return OpenArchiveBytes(bytes, size);
}
