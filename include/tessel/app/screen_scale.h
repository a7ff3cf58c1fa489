/* The screen's scale, which menus and other interface text are sized by. */
#ifndef TESSEL_APP_SCREEN_SCALE_H
#define TESSEL_APP_SCREEN_SCALE_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The main screen's logical dots per inch over 96 (1 without a screen). */
TESSEL_API float main_get_screenscale(void);

TESSEL_END_DECLS

#endif
