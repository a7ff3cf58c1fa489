/* The sixteen box colours of older patchers, saved in the preference file
 * "tesselboxcolors.txt", and the fixed colour palette. Colours have three
 * 16-bit components. Main thread only. */
#ifndef TESSEL_RUNTIME_BOXCOLOR_H
#define TESSEL_RUNTIME_BOXCOLOR_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _rgbcolor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} t_rgbcolor;

#define BOXCOLOR_COUNT 16

/* The first box colour equal to the colour in all three components, or -1. */
TESSEL_API int32_t boxcolor_rgb2index(const t_rgbcolor *c);
/* The box colour of an index 0-15 (reported as a call to be replaced). */
TESSEL_API void box_getcolor(void *unused, int16_t index, t_rgbcolor *c);
/* The palette colour of an index; indexes outside it leave *c alone. */
TESSEL_API void palette_getcolor(void *unused, int16_t index, t_rgbcolor *c);
/* Writes the sixteen colours to the box-colour preference file. */
TESSEL_API void boxcolor_savetable(void);

TESSEL_END_DECLS

#endif
