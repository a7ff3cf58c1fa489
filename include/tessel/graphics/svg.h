/* SVG documents: parsed from files, module resources or text, drawn through
 * a context, shared per file name, and recoloured copies in which chosen
 * plain colours become other fills. */
#ifndef TESSEL_GRAPHICS_SVG_H
#define TESSEL_GRAPHICS_SVG_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Null when the file cannot be read or does not parse. */
TESSEL_API t_jsvg *jsvg_create_from_file(const char *filename, t_pathid path);
TESSEL_API t_jsvg *jsvg_create_from_xmlstring(const char *utf8text);
TESSEL_API t_jsvg *jsvg_create_from_resource(const void *module, const char *name);
/* The shared document of a file found by name in the search paths; callers
 * must not destroy it. *svg is left alone when nothing is found. */
TESSEL_API void jsvg_load_cached(t_symbol *name, t_jsvg **svg);
/* Its bounds' right and bottom edges; 0 x 0 without a document. */
TESSEL_API void jsvg_get_size(t_jsvg *svg, double *width, double *height);
/* Draws with the context's user matrix. */
TESSEL_API void jsvg_render(t_jsvg *svg, t_jgraphics *g);
/* Fits the document into the rectangle, centred, keeping its proportions;
 * the user matrix is not applied. flags are not used. */
TESSEL_API void jgraphics_draw_jsvg(t_jgraphics *g, t_jsvg *svg, t_rect *r, int flags, double opacity);
TESSEL_API void jsvg_destroy(t_jsvg *svg);

/* Recolouring: plain source colours map to destination colours; perform
 * makes a recoloured copy that the caller owns. */
TESSEL_API t_jsvg_remap *jsvg_remap_create(t_jsvg *svg);
TESSEL_API void jsvg_remap_addcolor(t_jsvg_remap *remap, const t_jrgba *src, const t_jrgba *dst);
TESSEL_API void jsvg_remap_perform(t_jsvg_remap *remap, t_jsvg **newsvg);
TESSEL_API void jsvg_remap_destroy(t_jsvg_remap *remap);

TESSEL_END_DECLS

#endif
