/* Image surfaces: reference-counted images to draw into and read pixels
 * from, made empty, over the caller's pixels, from files, file data, module
 * resources or base64 text, shared per file, and written as PNG or JPEG. */
#ifndef TESSEL_GRAPHICS_SURFACE_H
#define TESSEL_GRAPHICS_SURFACE_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* Called with the user argument when the toolkit frees an image made over
 * the caller's pixels. */
typedef void (*t_jsurface_releasefn)(void *arg);

TESSEL_API t_jsurface *jgraphics_surface_reference(t_jsurface *s);
TESSEL_API void jgraphics_surface_destroy(t_jsurface *s);
/* Drops the cache entry, the owned Graphics and the image of a surface whose
 * last reference went; jgraphics_surface_destroy calls it. */
TESSEL_API void jgraphics_surface_release(t_jsurface *s);

/* A new image cleared to transparent black; a size below 1 becomes 1. Null
 * when memory runs out. */
TESSEL_API t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, int width, int height);
/* A surface over the caller's pixels, which stay the caller's; the release
 * function runs once the toolkit is done with them. Null for null pixels, a
 * size below 1 or a stride shorter than a row. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                               int width, int height, int stride,
                                                               t_jsurface_releasefn freefun, void *freearg);
/* The same, first premultiplying ARGB pixels in place. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data,
                                                                       t_jgraphics_format format, int width,
                                                                       int height, int stride,
                                                                       t_jsurface_releasefn freefun, void *freearg);
/* Null for path 0, an unknown folder or a file that does not decode. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, t_pathid path);
/* Decodes the bytes where they lie; null for no data or data that does not
 * decode. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datalen);
/* The module's named resource, decoded; null when it has none. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_from_resource(const void *moduleinst, const char *resname);
/* One shared surface per file (name and folder), one more reference each
 * call; the entry goes with the last reference. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, t_pathid path);
/* Base64 text (no line breaks) of image file data; text that is not an
 * image gives the built-in 512 x 512 fallback picture. Null for no text. */
TESSEL_API t_jsurface *jgraphics_image_surface_create_from_base64(const char *base64, size_t length);

TESSEL_API int jgraphics_image_surface_get_width(t_jsurface *s);
TESSEL_API int jgraphics_image_surface_get_height(t_jsurface *s);
/* Pixels outside the image read as transparent black and ignore writes. */
TESSEL_API void jgraphics_image_surface_get_pixel(t_jsurface *s, int x, int y, t_jrgba *color);
TESSEL_API void jgraphics_image_surface_set_pixel(t_jsurface *s, int x, int y, t_jrgba color);
TESSEL_API void jgraphics_image_surface_clear(t_jsurface *s, int x, int y, int width, int height);
/* The pixels of a rectangle within the image, until unlocked; null for a
 * rectangle that is not within it. */
TESSEL_API unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, int x, int y, int width, int height,
                                                             int *linestride, int *pixelstride);
TESSEL_API void jgraphics_image_surface_unlockpixels(t_jsurface *s);
TESSEL_API const unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, int x, int y, int width,
                                                                            int height, int *linestride,
                                                                            int *pixelstride);
TESSEL_API void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s);
/* Moves a rectangle's pixels by (dx, dy); with an out pointer, also hands
 * out a new path of the part the move left stale. */
TESSEL_API void jgraphics_image_surface_scroll(t_jsurface *s, int x, int y, int width, int height, int dx, int dy,
                                               t_jpath **invalid);
TESSEL_API void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y);
TESSEL_API void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y);

/* Draws the source rectangle of the image into the destination rectangle of
 * the context, at the opacity of the last colour given as numbers. */
TESSEL_API void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcrect, t_rect destrect);
/* The whole image unscaled, its corner at user point (0, 0). */
TESSEL_API void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);

/* 0, or -1 when the surface has no image or the file cannot be written. An
 * existing file is replaced only once the new one is complete. */
TESSEL_API t_max_err jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, t_pathid path, long dpi);
TESSEL_API t_max_err jgraphics_image_surface_writejpeg(t_jsurface *s, const char *filename, t_pathid path);
/* Kinds of encoded image data. */
enum { JGRAPHICS_FILEFORMAT_PNG = 0, JGRAPHICS_FILEFORMAT_JPEG = 1 };
/* Encodes into a new kernel block (freed with sysmem_freeptr); any other
 * kind, or a failure, gives no data and size 0. */
TESSEL_API void jgraphics_write_image_surface_to_filedata(t_jsurface *s, long fmt, void **data, long *size);
/* A toolkit image as base64 PNG text in a new kernel block; length 0 and
 * null text on failure. */
TESSEL_API void jgraphics_image_to_base64png(const void *toolkit_image, char **text, size_t *length);

TESSEL_END_DECLS

#endif
