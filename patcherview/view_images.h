// Images of a patcher view for other layers: a rectangle of its canvas at a
// zoom, a snippet's preview and the PNG export. Surfaces returned are new,
// with one reference the caller releases. Main thread.
#pragma once

#include "tessel/graphics/geometry.h"
#include "tessel/kernel/types.h"

namespace tessel::patcherview {

// The canvas rectangle rendered at the zoom; the view's zoom and scroll
// position are as before afterwards. Null without a canvas or a picture.
t_jsurface *viewCanvasImage(t_object *view, const t_rect &r, double zoom);
// A snippet's preview: at resolution / 96 (below 1: the "export_dpi"
// preference), of the rectangle, or when it is empty of the span of the
// boxes given, or without boxes of the view's selected boxes.
t_jsurface *viewSnippetImage(t_object *view, double resolution, t_atom_long count, t_atom *boxes, t_rect r);
// Writes the rectangle (empty: the selected boxes' span, else as given) as
// a PNG file recording the resolution (0 or less: the "export_dpi"
// preference). Without a file name a save dialog asks for one.
void viewExportImage(t_object *view, t_symbol *file, long resolution, t_rect r);

} // namespace tessel::patcherview
