// One install or removal of the product at a time: each program holds a
// named object for its whole run.
#pragma once

// Creates or opens the object `name` and keeps it open until the process
// ends; the handle is inherited by the processes this one starts (the
// uninstaller's temporary copy holds it on). False when another process had
// it already, or holds it under rights that keep this one out.
bool TakeRunningLock(const char *name);
