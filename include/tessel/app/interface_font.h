/* The interface font and the screen's scale, which menus and other
 * interface text are sized by. */
#ifndef TESSEL_APP_INTERFACE_FONT_H
#define TESSEL_APP_INTERFACE_FONT_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The interface font's family name. */
TESSEL_API t_symbol *preferences_uifontname(void);
/* The main screen's logical dots per inch over 96 (1 without a screen). */
TESSEL_API float main_get_screenscale(void);

TESSEL_END_DECLS

#endif
