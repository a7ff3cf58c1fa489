// Compiled with the files layer's include folders: the kernel's and the
// runtime's headers are below it and are found.
#include "kernel/char_class.h"
#include "tessel/kernel/types.h"
#include "tessel/runtime/sysfile.h"

static_assert(tessel::kernel::isDigit('7'));
