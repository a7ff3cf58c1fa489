/* The off-screen pixel buffers of the OpenGL drawing object "sketch" and its
 * image object "sketch_image": 32-bit blue-green-red-alpha pictures stored
 * bottom-up, whose record plug-ins read directly (through "getnative"). */
#ifndef TESSEL_GRAPHICS_SKETCH_H
#define TESSEL_GRAPHICS_SKETCH_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* The memory a buffer owns: rows of `rowbytes` bytes, the bottom row
 * first, which is also the row order of GL's frame buffer. */
typedef struct _sketch_bitmap {
    int32_t width;
    int32_t height;
    int32_t rowbytes;
    unsigned char *bits;
} t_sketch_bitmap;

/* Fields follow each other without gaps; callers step through memory with
 * the negative stride from the top row down. Channel bytes of a pixel:
 * blue 0, green 1, red 2, alpha 3. */
typedef struct _sketch_offscreen {
    unsigned char *data; /* first byte of the top row */
    int32_t width;
    int32_t height;
    int32_t rowstride; /* negative: the top row is last in memory */
    int32_t bytesperpixel;
    int64_t depth;
    t_sketch_bitmap *bitmap;
} t_sketch_offscreen;

/* Blit flags. */
enum {
    SKETCH_BLIT_SOURCE_DOUBLED = 1,
    SKETCH_BLIT_DEST_DOUBLED = 2,
    SKETCH_BLIT_BLEND = 4,
    SKETCH_BLIT_CONSTANT_ALPHA = 8
};
/* Channel copy flags (blend shares the blit's value). */
enum { SKETCH_CHANNEL_BLEND = 4, SKETCH_CHANNEL_INVERT = 16 };

/* Null when the memory cannot be had (a size below 1 included). */
TESSEL_API t_sketch_offscreen *sketch_offscreen_new(int32_t width, int32_t height);
/* Takes ownership of the bitmap; null for a null bitmap. */
TESSEL_API t_sketch_offscreen *sketch_offscreen_frombitmap(t_sketch_bitmap *bitmap);
TESSEL_API void sketch_offscreen_free(t_sketch_offscreen *x);
/* 0, or -1 for no data or a pixel outside the picture (output untouched). */
TESSEL_API long sketch_offscreen_getpixel(t_sketch_offscreen *x, long px, long py, float *r, float *g, float *b,
                                          float *a);
TESSEL_API long sketch_offscreen_setpixel(t_sketch_offscreen *x, long px, long py, float r, float g, float b,
                                          float a);
TESSEL_API long sketch_offscreen_fillchannel(t_sketch_offscreen *x, long channel, long value);
TESSEL_API long sketch_offscreen_fillcolor(t_sketch_offscreen *x, float r, float g, float b, float a);
TESSEL_API long sketch_offscreen_adjustchannel(t_sketch_offscreen *x, long channel, float scale, float offset);
TESSEL_API long sketch_offscreen_copychannel(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags,
                                             long dstchannel, long srcchannel, float alpha);
/* "red" 2, "green" 1, "blue" 0, "alpha" 3, anything else -1. */
TESSEL_API long sketch_channel_index(t_symbol *s);
TESSEL_API long sketch_offscreen_flip(t_sketch_offscreen *x, long horizontal, long vertical);
TESSEL_API long sketch_offscreen_transpose(t_sketch_offscreen *dst, t_sketch_offscreen *src);
TESSEL_API t_sketch_offscreen *sketch_offscreen_fromsurface(t_jsurface *s);
/* Sizes below 1 mean the whole source; clipped to both pictures. */
TESSEL_API long sketch_offscreen_blit(t_sketch_offscreen *dst, t_sketch_offscreen *src, long flags, long dx, long dy,
                                      long dw, long dh, long sx, long sy, long sw, long sh, float alpha);

/* A "sketch" object's buffer and GL context made again at its size,
 * supersampling and quality, with its default state; "sketch: could not
 * create offscreen" or "sketch: could not create context" when they cannot
 * be had. Nothing for anything but a sketch. */
TESSEL_API void sketch_rebuild(t_object *x);
/* Between the sketch's world coordinates and its pixels (x right, y down,
 * in logical pixels; the depth as GL's window depth): 0, or -1 with (0, 0, 0)
 * in the output when there is no sketch, no context or no projection. */
TESSEL_API long sketch_project(t_object *x, const double *world, double *pixel);
TESSEL_API long sketch_unproject(t_object *x, const double *pixel, double *world);

TESSEL_END_DECLS

#endif
