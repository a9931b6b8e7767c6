// In a unit of its own: a test program that links the system library and
// sets an instance of its choosing defines the variable itself, and this
// unit is then never linked in.
#include "system/app_instance.h"

HINSTANCE AppInstance;
