// The view's images: a canvas rectangle or one box rendered into a new
// surface at a chosen zoom, snippet previews, and the PNG export that
// records the resolution. Rendering changes the view's zoom for the time
// of the picture; zoom, scroll position and selection are as before
// afterwards.
//
// "getboximage" grabs one box's own drawing at zoom 4 without its children or
// the selection. The export ("exportimage", which the `tessel` object's
// message calls) renders at dpi / 96 and writes the PNG with the resolution
// in its pHYs chunk (graphics/png_codec.cpp, through libpng).
#include "patcherview/view_images.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/fourcc.h"
#include "graphics/surface.h"
#include "patcher/patcher_record.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patcherview_record.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/boxlist.h"
#include "tessel/runtime/post.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

constexpr double kBoxImageZoom = 4.0;
constexpr size_t kMaxExportName = 511;

double currentZoom(t_patcherview *v) { return v->component ? v->component->zoom().zoom : 1.0; }

void setZoomfactor(t_patcherview *v, double z) { object_attr_setfloat(&v->ob, gensym("zoomfactor"), z); }

// Where the viewport is, or is about to be while it scrolls.
juce::Point<int> viewPosition(PatcherViewport &vp) {
    return vp.animating() ? vp.target() : vp.getViewPosition();
}

t_jsurface *surfaceOf(const juce::Image &image) {
    return image.isValid() ? tessel::graphics::surfaceOverImage(image) : nullptr;
}

double exportDpiPreference() {
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    const t_atom_long dpi = app ? object_attr_getlong(app, gensym("export_dpi")) : 0;
    return dpi > 0 ? double(dpi) : 96.0;
}

// The span of the view's selected boxes, or false when none is selected.
bool selectedSpan(t_patcherview *v, t_rect *out) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(&v->ob, gensym("selectedboxes"), &ac, &av) != KERNEL_ERR_NONE || ac <= 0) {
        sysmem_freeptr(av);
        return false;
    }
    const bool ok = jpatcher_boxspan(v->patcher, &v->ob, ac, av, out) == KERNEL_ERR_NONE;
    sysmem_freeptr(av);
    return ok;
}

void *getimageMethod(t_patcherview *v, t_rect *r) { return r ? viewCanvasImage(&v->ob, *r, 1.0) : nullptr; }

void *getzoomedimageMethod(t_patcherview *v, t_rect *r, double *zoom) {
    return r && zoom ? viewCanvasImage(&v->ob, *r, *zoom) : nullptr;
}

void *getboximageMethod(t_patcherview *v, t_object *box, t_rect *r) {
    if (!v->component || !box || !r) return nullptr;
    PatcherViewport &vp = v->component->viewport();
    const double zoom = currentZoom(v);
    const juce::Point<int> position = viewPosition(vp);
    setZoomfactor(v, kBoxImageZoom);
    const juce::Image image = v->component->snapshotBox(box, r->width, r->height);
    setZoomfactor(v, zoom);
    vp.setViewPosition(position);
    return surfaceOf(image);
}

void *exportimageMethod(t_patcherview *v, t_symbol *file, t_atom_long resolution, t_rect *r) {
    viewExportImage(&v->ob, file, long(resolution), r ? *r : t_rect{0, 0, 0, 0});
    return nullptr;
}

// The file to write: a whole path first; else the folder part resolved and
// the last name kept; else the user's choice in a save dialog.
bool exportDestination(t_patcherview *v, t_symbol *file, char *name, t_pathid *folder) {
    if (file && *file->s_name) {
        char given[MAX_PATH_CHARS] = "";
        std::strncpy(given, file->s_name, kMaxExportName);
        given[kMaxExportName] = 0;
        if (path_frompathname(given, folder, name) == 0 && *name) return true;
        char folderName[MAX_PATH_CHARS] = "";
        path_splitnames(given, folderName, name);
        char rest[MAX_PATH_CHARS] = "";
        return *name && path_frompathname(folderName, folder, rest) == 0;
    }
    auto *p = reinterpret_cast<t_jpatcher *>(v->patcher);
    std::snprintf(name, MAX_PATH_CHARS, "%s.png", p->name ? p->name->s_name : "");
    *folder = t_pathid(p->vol);
    const t_fourcc types[] = {tessel::files::fourcc("PNG ")};
    t_fourcc type = types[0];
    saveasdialog_pathset(*folder, 0);
    dialog_setkey(tessel::files::fourcc("expi"));
    return saveasdialog_extended(name, folder, &type, types, 1) == 0;
}

} // namespace

t_jsurface *viewCanvasImage(t_object *view, const t_rect &r, double zoom) {
    t_patcherview *v = asView(view);
    if (!v || !v->component) return nullptr;
    PatcherViewport &vp = v->component->viewport();
    const double saved = currentZoom(v);
    const juce::Point<int> position = viewPosition(vp);
    setZoomfactor(v, zoom);
    const juce::Image image = v->component->renderImage(r);
    setZoomfactor(v, saved);
    vp.setViewPosition(position);
    return surfaceOf(image);
}

t_jsurface *viewSnippetImage(t_object *view, double resolution, t_atom_long count, t_atom *boxes, t_rect r) {
    t_patcherview *v = asView(view);
    if (!v) return nullptr;
    if (resolution < 1) resolution = exportDpiPreference();
    if (!(r.width > 0) || !(r.height > 0)) {
        if (count > 0 && boxes) jpatcher_boxspan(v->patcher, view, count, boxes, &r);
        else selectedSpan(v, &r);
    }
    return viewCanvasImage(view, r, resolution / 96.0);
}

void viewExportImage(t_object *view, t_symbol *file, long resolution, t_rect r) {
    t_patcherview *v = asView(view);
    if (!v) return;
    const double dpi = resolution > 0 ? double(resolution) : exportDpiPreference();
    if (object_attr_getlong(v->patcher, gensym("count")) == 0) {
        post("export image: nothing to do since patcher is empty");
        return;
    }
    if (!(r.width > 0) || !(r.height > 0)) selectedSpan(v, &r);
    t_jsurface *image = viewCanvasImage(view, r, dpi / 96.0);
    if (!image) return;
    char name[MAX_PATH_CHARS] = "";
    t_pathid folder = 0;
    if (exportDestination(v, file, name, &folder))
        jgraphics_image_surface_writepng(image, name, folder, long(std::lround(dpi)));
    jgraphics_surface_destroy(image);
}

void addImageMessages(t_class *c) {
    class_addmethod(c, M(getimageMethod), "getimage", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getzoomedimageMethod), "getzoomedimage", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getboximageMethod), "getboximage", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(exportimageMethod), "exportimage", ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
