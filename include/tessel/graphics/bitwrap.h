/* Image resampling: reconstruction kernels and a separable resampler that
 * scales a buffer of 8-bit, four-channel pixels into a buffer of another
 * size. Every channel is filtered alike; nothing is premultiplied. */
#ifndef TESSEL_GRAPHICS_BITWRAP_H
#define TESSEL_GRAPHICS_BITWRAP_H

#include "tessel/export.h"
#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

/* A pixel buffer, described by the caller. */
typedef struct _bitwrap {
    unsigned char *data; /* first byte of the top row */
    int32_t width;       /* pixels per row, at least 1 */
    int32_t height;      /* rows, at least 1 */
    int32_t rowbytes;    /* distance from one row to the next; at least 4 x width either way */
    int32_t planecount;  /* bytes per pixel: must be 4 */
    int32_t format;      /* must match between source and destination (callers set 8) */
    void *platform;      /* never read (callers set null) */
} t_bitwrap;

/* A kernel: the weight at distance t, 0 outside its support. */
typedef double (*t_bitwrap_kernel)(double t);

/* The built-in kernels and their supports: box 0.5, triangle 1, bell 1.5,
 * B-spline 2, Mitchell-Netravali (B = C = 1/3) 2, Lanczos3 3, cubic Hermite
 * ("filter") 1. */
TESSEL_API double bitwrap_box_filter(double t);
TESSEL_API double bitwrap_triangle_filter(double t);
TESSEL_API double bitwrap_bell_filter(double t);
TESSEL_API double bitwrap_bspline_filter(double t);
TESSEL_API double bitwrap_mitchell_filter(double t);
TESSEL_API double bitwrap_lanczos3_filter(double t);
TESSEL_API double bitwrap_filter_filter(double t);

/* The Mitchell kernel. */
TESSEL_API t_bitwrap_kernel bitwrap_filter_default(void);

/* Resamples src into dst so that the first and last pixel centres of both
 * coincide. A built-in kernel brings its own support; any other kernel uses
 * the one given (finite and above 0). 0, or -1 with dst untouched for a null
 * or unusable descriptor (no data, a size below 1, rows shorter than the
 * width, a plane count other than 4, formats that differ), a null kernel, a
 * built-in kernel whose tables were not prepared, or no memory. */
TESSEL_API t_max_err bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_kernel kernel, double support);

/* The older picture wrapping, retired: posts why and answers -1. */
TESSEL_API t_max_err bitwrap_wrap_gworld(void *any, ...);

TESSEL_END_DECLS

#endif
