/* The older QuickDraw-style drawing calls for plug-ins written against them:
 * a "qd" state object around a drawing context, integer rectangles and
 * shapes framed with the pen or painted with the foreground colour, lines
 * from a pen location, regions and polygons recorded as paths, 16-bit RGB
 * colours and single pixels of a surface. */
#ifndef TESSEL_GRAPHICS_QD_H
#define TESSEL_GRAPHICS_QD_H

#include "tessel/graphics/types.h"

TESSEL_BEGIN_DECLS

/* A 16-bit rectangle; width is right - left, height bottom - top. */
typedef struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} Rect;

/* A colour of three 16-bit channels (0..65535). */
typedef struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} RGBColor;

/* The drawing state. Regions and polygons are paths in device space, the
 * caller's from their close call until their dispose call. */
typedef struct _qd {
    t_object ob;
    double penx, peny;  /* where qd_LineTo starts */
    t_jgraphics *context; /* drawn on, not owned: it must outlive the state's use */
    t_jrgba forecolor;  /* painting colour, kept as the context's source by the calls that set it */
    t_jrgba backcolor;  /* qd_EraseRect's colour */
    double penwidth, penheight; /* only the width draws: line width and frame inset */
    int16_t recording;  /* QD_RECORD_NONE, QD_RECORD_POLY or QD_RECORD_RGN */
    int64_t reserved1[2];   /* cleared by qd_new and qd_initialize, copied by qd_copystate */
    int64_t polyword;       /* cleared by qd_new, qd_initialize and qd_ClosePoly; never copied */
    int16_t reserved2[3];   /* copied by qd_copystate only */
    int64_t reserved3[4];   /* the first three cleared by qd_new and qd_initialize; all copied */
} t_qd;

enum { QD_RECORD_NONE = 0, QD_RECORD_POLY = 1, QD_RECORD_RGN = 2 };

/* State: pen at (0, 0), pen 1 x 1, both colours opaque black, not recording.
 * A qd object has no free function of its own: free it with object_free. */
TESSEL_API t_qd *qd_new(t_jgraphics *context);
TESSEL_API void qd_initialize(t_qd *qd, t_jgraphics *context);
/* Everything but the context and the polygon word. */
TESSEL_API void qd_copystate(t_qd *dst, const t_qd *src);

/* Pen and lines, in the context's user space. While a region or polygon is
 * recorded they add to the recording instead of drawing. */
TESSEL_API void qd_MoveTo(t_qd *qd, double x, double y);
TESSEL_API void qd_LineTo(t_qd *qd, double x, double y);
TESSEL_API void qd_Move(t_qd *qd, double dx, double dy);
TESSEL_API void qd_Line(t_qd *qd, double dx, double dy);
/* Strokes with the pen width, offset by half of it, round caps for a
 * diagonal and square caps otherwise (the cap stays set); the pen stays. */
TESSEL_API void qd_LineSegment(t_qd *qd, double x1, double y1, double x2, double y2);
TESSEL_API void qd_GetPenLoc(t_qd *qd, double *x, double *y);
TESSEL_API void qd_PenSize(t_qd *qd, double width, double height);
TESSEL_API void qd_PenNormal(t_qd *qd);

/* Shapes: frames lie inside the rectangle; paints use the foreground. */
TESSEL_API void qd_FrameRect(t_qd *qd, const Rect *rect);
TESSEL_API void qd_PaintRect(t_qd *qd, const Rect *rect);
TESSEL_API void qd_PaintTRect(t_qd *qd, const t_rect *rect);
TESSEL_API void qd_EraseRect(t_qd *qd, const Rect *rect);
TESSEL_API void qd_FrameOval(t_qd *qd, const Rect *rect);
TESSEL_API void qd_PaintOval(t_qd *qd, const Rect *rect);
TESSEL_API void qd_FrameRoundRect(t_qd *qd, const Rect *rect, int16_t ovalwidth, int16_t ovalheight);
TESSEL_API void qd_PaintRoundRect(t_qd *qd, const Rect *rect, int16_t ovalwidth, int16_t ovalheight);
/* Angles in degrees, 0 at twelve o'clock, growing clockwise. */
TESSEL_API void qd_FrameArc(t_qd *qd, const Rect *rect, double startangle, double arcangle);
TESSEL_API void qd_PaintArc(t_qd *qd, const Rect *rect, double startangle, double arcangle);

/* Regions and polygons. A close call answers null unless that kind is being
 * recorded. */
TESSEL_API void qd_OpenRgn(t_qd *qd);
TESSEL_API t_jpath *qd_CloseRgn(t_qd *qd);
TESSEL_API void qd_FrameRgn(t_qd *qd, t_jpath *region);
TESSEL_API void qd_PaintRgn(t_qd *qd, t_jpath *region);
TESSEL_API void qd_DisposeRgn(t_qd *qd, t_jpath *region);
TESSEL_API void qd_OpenPoly(t_qd *qd);
TESSEL_API t_jpath *qd_ClosePoly(t_qd *qd);
TESSEL_API void qd_FramePoly(t_qd *qd, t_jpath *polygon);
TESSEL_API void qd_PaintPoly(t_qd *qd, t_jpath *polygon);
TESSEL_API void qd_KillPoly(t_qd *qd, t_jpath *polygon);

/* Colours. */
TESSEL_API void qd_RGBForeColor(t_qd *qd, const RGBColor *color);
TESSEL_API void qd_RGBBackColor(t_qd *qd, const RGBColor *color);
TESSEL_API void qd_GetForeColor(t_qd *qd, RGBColor *color);
TESSEL_API void qd_GetBackColor(t_qd *qd, RGBColor *color);
TESSEL_API void qd_SetForeJColor(t_qd *qd, const t_jrgba *color);
TESSEL_API void qd_SetBackJColor(t_qd *qd, const t_jrgba *color);
TESSEL_API void qd_GetForeJColor(t_qd *qd, t_jrgba *color);
TESSEL_API void qd_GetBackJColor(t_qd *qd, t_jrgba *color);
TESSEL_API void qd_White(t_qd *qd);
TESSEL_API void qd_Black(t_qd *qd);
/* Rows 1 to 16 of the box colour table; any other index is white. */
TESSEL_API void qd_BoxcolorIndexForeColor(t_qd *qd, long index);
TESSEL_API void qd_RGBColorToJRGBA(const RGBColor *rgb, t_jrgba *jrgba);
TESSEL_API void qd_JRGBAToRGBColor(const t_jrgba *jrgba, RGBColor *rgb);

/* Pixels of a surface. */
TESSEL_API void qd_GetCPixel(t_jsurface *surface, double x, double y, RGBColor *color);
TESSEL_API void qd_SetCPixel(t_jsurface *surface, int16_t x, int16_t y, const RGBColor *color);

/* Rectangles; the Rect calls wrap in 16 bits. */
TESSEL_API void qd_SetRect(Rect *rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
TESSEL_API void qd_OffsetRect(Rect *rect, int16_t dh, int16_t dv);
TESSEL_API void qd_InsetRect(Rect *rect, int16_t dh, int16_t dv);
TESSEL_API void qd_RectToTRect(const Rect *rect, t_rect *trect);
TESSEL_API void qd_TRectToRect(const t_rect *trect, Rect *rect);
TESSEL_API void qd_TRectToRectZero(const t_rect *trect, Rect *rect);
TESSEL_API void qd_OffsetTRect(t_rect *trect, double dx, double dy);
TESSEL_API void qd_InsetTRect(t_rect *trect, double dx, double dy);
/* Both edges included. */
TESSEL_API long qd_TPtInTRect(t_pt point, const t_rect *trect);
/* A NaN never equals. */
TESSEL_API long qd_EqualTRect(const t_rect *a, const t_rect *b);

TESSEL_END_DECLS

#endif
