#include "system/run_log.h"

void RunLog(const char *, ...)
{
}
