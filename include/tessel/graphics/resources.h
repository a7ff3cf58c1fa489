/* The image file types the drawing layer knows, and the raw data of a
 * module's named resources (images, SVG documents, cursors). */
#ifndef TESSEL_GRAPHICS_RESOURCES_H
#define TESSEL_GRAPHICS_RESOURCES_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The runtime's table of 34 four-character codes: the caller must neither
 * free nor change it (*alloc is set to 0). Returns the table. */
TESSEL_API t_fourcc *jgraphics_getfiletypes(void *ignored, long *count, t_fourcc **types, char *alloc);
/* The resource's data and size (left alone when there is no such resource);
 * the extension arguments are not used. Returns 0. */
TESSEL_API long jgraphics_get_resource_data(const void *module, const char *name, long nextensions,
                                            t_symbol **extensions, void **data, uint32_t *datasize);

TESSEL_END_DECLS

#endif
