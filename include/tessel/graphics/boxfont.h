/* Fonts of boxes (from their "fontname", "fontsize" and "fontface"
 * attributes), the installed font families and the interface font. */
#ifndef TESSEL_GRAPHICS_BOXFONT_H
#define TESSEL_GRAPHICS_BOXFONT_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Null for a null box. */
TESSEL_API t_jfont *jbox_createfont(t_object *box);
/* 1 for the faces 2 and 3 (italic, bold italic), else 0. */
TESSEL_API long jbox_get_font_slant(t_object *box);
/* 1 for the faces 1 and 3 (bold, bold italic), else 0. */
TESSEL_API long jbox_get_font_weight(t_object *box);
TESSEL_API void jbox_fontface_to_weight_slant(t_object *box, int32_t *weight, int32_t *slant);
/* The installed families as symbols, in a block the caller frees with
 * sysmem_freeptr (null with a count of 0 when there are none). 0, or -1
 * when the block cannot be had (then the count is 0). */
TESSEL_API t_max_err jfont_getfontlist(long *count, t_symbol ***list);
TESSEL_API t_symbol *systemfontsym(void);
/* Quoted when it holds white space; valid until the next call. */
TESSEL_API const char *systemfontname(void);

TESSEL_END_DECLS

#endif
