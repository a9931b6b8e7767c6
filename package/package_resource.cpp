// Locating the payload archive: the PACKAGE resource of the installer.

#include <windows.h>

#include "package/archive.h"
#include "shell/window.h"
#include "system/os.h"

// The first failed wrapper's Status, with the archive left unset; otherwise
// the Status of opening the resource bytes.
//
// A call can fail while the system leaves no error code, and its wrapper
// then gives Ok; so each result is also checked before it is used, and a
// null or zero one ends the open with that Ok and the archive unset.
Status OpenPackage()
{
    ThePackage.endRecord = nullptr;

    HRSRC resource;
    Status status = OsFindResource(AppInstance, "PACKAGE", "PACKAGE", &resource);
    if (status != Ok || !resource)
        return status;
    HGLOBAL data;
    status = OsLoadResource(AppInstance, resource, &data);
    if (status != Ok || !data)
        return status;
    const void *bytes;
    status = OsLockResource(data, &bytes);
    if (status != Ok || !bytes)
        return status;
    DWORD size;
    status = OsSizeofResource(AppInstance, resource, &size);
    if (status != Ok || size == 0)
        return status;

    return OpenArchiveBytes(static_cast<const uint8_t *>(bytes), size);
}
