/* The extras and examples menus of `tessel`: patchers listed from the
 * "extras" folders of the application, the translation and the packages,
 * and from the shared "Examples" folder, opened by item or by file name.
 * Main thread only. */
#ifndef TESSEL_APP_EXTRAS_H
#define TESSEL_APP_EXTRAS_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* Lists the extras folders again and rebuilds the "extra" command; the
 * package scan and installs call it whenever the packages change. */
TESSEL_API void extras_menu_refresh(void);

TESSEL_END_DECLS

#endif
