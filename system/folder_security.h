// Who may change the installed product's folders: the protection the
// installer gives the folders it makes, and the check of a folder that was
// there before.
#pragma once

#include <windows.h>

#include "system/status.h"

// The security of a folder the installer makes, that of the program-files
// folder: the system and the administrators have full control, users and
// authenticated users may read and run. The entries are protected from the
// parent's and inherited by every file and folder made inside. Built on the
// first call; on failure *security is null and the failure is reported.
Status ProductFolderSecurity(SECURITY_ATTRIBUTES **security);

// Where a folder stands to the product: the install directory itself, or a
// folder above it.
enum FolderPlace { TheFolder, AFolderAbove };

// Whether someone other than the system, the administrators, the system's
// installer service and `self` (the account running this program, null for
// none) may change the folder of this descriptor: another owner, no DACL,
// or an allowing entry that gives another account a right to write, add,
// delete, change the permissions or take ownership. Of a folder above, only
// what moves it or a folder inside away counts: deleting (renaming), deleting
// inside, changing the permissions or the owner, from an entry that applies
// to the folder itself. Entries for the creator owner name whoever makes
// something inside, who needs one of those rights first; deny entries are
// left out, so the answer errs on "yes".
bool OthersCanChange(PSECURITY_DESCRIPTOR descriptor, PSID self, FolderPlace place);

// Ok when only the accounts above can change `path`, when it is a folder,
// and move any folder above it; refused (code 0) with a text that names the
// first folder that others can, or the failure to read a descriptor.
Status CheckFolderIsProtected(const char *path);
