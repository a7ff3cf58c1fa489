// Compiled with the kernel layer's include folders: the patcher's header is
// above it and must not be found.
#include "patcher/patcher_internal.h"
