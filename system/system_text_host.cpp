// The system's message table and last error code on a host without Win32:
// no message texts and no error code, so that the reporters of status.cpp
// can be built and tested anywhere. The Windows build takes both from os.cpp.

#include "system/status.h"

void ReadSystemText(int32_t, char *buffer, size_t capacity)
{
    if (capacity > 0)
        buffer[0] = '\0';
}

int32_t ReadLastErrorCode()
{
    return 0;
}
