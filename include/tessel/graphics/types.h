/* The value types and handles of the drawing interface: colours, rectangles,
 * points, sizes and affine matrices as doubles, the opaque records (contexts,
 * surfaces, patterns, fonts, text layouts, SVG documents, popup menus,
 * desktop windows, paths) and the codes shared by their calls. */
#ifndef TESSEL_GRAPHICS_TYPES_H
#define TESSEL_GRAPHICS_TYPES_H

#include "tessel/export.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* The colours, rectangles, points, sizes and matrices are declared with the
 * interface's shared types (tessel/kernel/types.h). */

/* The toolkit's 8-bit colour as one word: alpha in the top byte, then red,
 * green and blue. */
typedef uint32_t t_jtoolkitcolour;

/* Reference-counted records: made with a count of 1, freed by their destroy
 * call when the count reaches 0; destroy calls accept null. */
typedef struct _jgraphics t_jgraphics;
typedef struct _jsurface t_jsurface;
typedef struct _jpattern t_jpattern;
typedef struct _jfont t_jfont;
/* Records owned by their creator. */
typedef struct _jpath t_jpath;
typedef struct _jtextlayout t_jtextlayout;
typedef struct _jsvg t_jsvg;
typedef struct _jsvg_remap t_jsvg_remap;
typedef struct _jpopupmenu t_jpopupmenu;
typedef struct _jdesktopui t_jdesktopui;

/* Fill rules. */
typedef enum _jgraphics_fill_rule TESSEL_OPEN_ENUM {
    JGRAPHICS_FILL_RULE_WINDING = 0,
    JGRAPHICS_FILL_RULE_EVEN_ODD = 1
} t_jgraphics_fill_rule;

/* Line caps; any other value strokes square ends. */
typedef enum _jgraphics_line_cap TESSEL_OPEN_ENUM {
    JGRAPHICS_LINE_CAP_BUTT = 0,
    JGRAPHICS_LINE_CAP_ROUND = 1,
    JGRAPHICS_LINE_CAP_SQUARE = 2
} t_jgraphics_line_cap;

/* Line joins; any other value joins with bevels. */
typedef enum _jgraphics_line_join TESSEL_OPEN_ENUM {
    JGRAPHICS_LINE_JOIN_MITER = 0,
    JGRAPHICS_LINE_JOIN_ROUND = 1,
    JGRAPHICS_LINE_JOIN_BEVEL = 2
} t_jgraphics_line_join;

/* Pixel formats of image surfaces; any value above 1 is single-channel
 * alpha. ARGB is premultiplied, one 32-bit word per pixel (bytes blue,
 * green, red, alpha in memory); RGB is three bytes per pixel (blue, green,
 * red). */
typedef enum _jgraphics_format TESSEL_OPEN_ENUM {
    JGRAPHICS_FORMAT_ARGB32 = 0,
    JGRAPHICS_FORMAT_RGB24 = 1,
    JGRAPHICS_FORMAT_A8 = 2
} t_jgraphics_format;

/* Pattern kinds. */
typedef enum _jgraphics_pattern_type TESSEL_OPEN_ENUM {
    JGRAPHICS_PATTERN_TYPE_SOLID = 0,
    JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
    JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
    JGRAPHICS_PATTERN_TYPE_RADIAL = 3
} t_jgraphics_pattern_type;

/* Pattern extend modes: stored and read back only. */
typedef enum _jgraphics_pattern_extend TESSEL_OPEN_ENUM {
    JGRAPHICS_EXTEND_NONE = 0,
    JGRAPHICS_EXTEND_REPEAT = 1,
    JGRAPHICS_EXTEND_REFLECT = 2,
    JGRAPHICS_EXTEND_PAD = 3
} t_jgraphics_pattern_extend;

/* Font slant and weight. */
typedef enum _jgraphics_font_slant TESSEL_OPEN_ENUM {
    JGRAPHICS_FONT_SLANT_NORMAL = 0,
    JGRAPHICS_FONT_SLANT_ITALIC = 1
} t_jgraphics_font_slant;

typedef enum _jgraphics_font_weight TESSEL_OPEN_ENUM {
    JGRAPHICS_FONT_WEIGHT_NORMAL = 0,
    JGRAPHICS_FONT_WEIGHT_BOLD = 1
} t_jgraphics_font_weight;

TESSEL_END_DECLS

#endif
