#include "tests/archive_walk.h"

const uint8_t *FindEntry(const char *wantedName, const uint8_t *start, char *nameOut, const uint8_t **resumeOut)
{
    if (resumeOut)
        *resumeOut = nullptr;
    CentralEntry entry;
    for (const uint8_t *at = start; ReadCentralEntry(at, &entry); at = entry.next) {
        if (wantedName && !EntryNameMatches(wantedName, entry))
            continue;
        if (nameOut) {
            for (uint32_t i = 0; i < entry.nameLength; ++i)
                nameOut[i] = entry.name[i] == '/' ? '\\' : static_cast<char>(entry.name[i]);
            nameOut[entry.nameLength] = '\0';
        }
        if (resumeOut)
            *resumeOut = entry.next;
        return entry.localHeader;
    }
    return nullptr;
}
