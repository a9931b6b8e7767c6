#include "payload/private_folder.h"

#include <sddl.h>

PSECURITY_DESCRIPTOR MakePrivateFolderDescriptor()
{
    // P: protected, so no entry of the parent's (on Windows a temporary
    // folder's creator-owner or users' entries) flows down. OICI: the files
    // and folders made inside take the same two entries. FA: all access.
    // SY: the local system; BA: the built-in administrators group.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return nullptr;
    return descriptor;
}
