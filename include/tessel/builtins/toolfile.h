/* Tool files are kept with the runtime's file formats, which read and write
 * through them; this header stays for code that includes it by this name. */
#ifndef TESSEL_BUILTINS_TOOLFILE_H
#define TESSEL_BUILTINS_TOOLFILE_H

#include "tessel/runtime/toolfile.h"

#endif
