// "fpic": a picture from an image or SVG file ("pic": a file name found on
// the search path, or a full path), drawn at its own size from the box's
// corner or, with "autofit", scaled into the box keeping its proportions.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "help_box.h"

namespace {

// A picture box and the one picture it holds. At most one of image and svg is set, because
// readPicture clears both before it loads either. The box owns them, so any new way of replacing a
// picture has to go through forgetPicture.
struct FPic {
    t_jbox b;
    t_symbol *pic;
    t_atom_long autofit;
    t_jsurface *image;
    t_jsvg *svg;
};

t_class *picClass = nullptr;

// Leaves both pointers null, so a second call, or a paint after a failed load, finds nothing to
// use.
void forgetPicture(FPic *x) {
    if (x->image) jgraphics_surface_destroy(x->image);
    if (x->svg) jsvg_destroy(x->svg);
    x->image = nullptr;
    x->svg = nullptr;
}

// The name must be longer than the ending itself: "a.SVG" counts, a bare ".svg" does not.
bool isSvgName(const char *name) {
    const size_t n = std::strlen(name);
    return n > 4 && strcasecmp(name + n - 4, ".svg") == 0;
}

// The picture of the file the attribute names; none when it is not found
// or not readable.
void readPicture(FPic *x) {
    // The old picture goes first, so every early return below leaves the box empty instead of
    // showing the previous file.
    forgetPicture(x);
    if (!x->pic || !*x->pic->s_name) return;
    char name[MAX_PATH_CHARS] = {0};
    t_pathid path = 0;
    if (x->pic->s_name[0] == '/') {
        if (path_frompathname(x->pic->s_name, &path, name) != 0) return;
    } else {
        t_fourcc type = 0;
        // The search works on a local buffer, so the characters of the shared symbol stay
        // untouched.
        std::snprintf(name, sizeof name, "%s", x->pic->s_name);
        if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
    }
    if (isSvgName(name)) x->svg = jsvg_create_from_file(name, path);
    else x->image = jgraphics_image_surface_create_from_file(name, path);
}

// With its own setter the attribute must store the symbol here. Anything but a symbol clears the
// picture, and a file that is not found still reports no error.
t_max_err setPic(FPic *x, t_object *, t_atom_long ac, t_atom *av) {
    x->pic = ac > 0 && av && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av) : gensym("");
    readPicture(x);
    return KERNEL_ERR_NONE;
}

void *picNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return helpbox::newBox<FPic>(picClass, JBOX_GROWBOTH, argc, argv, [](FPic *x) {
        // Set before newBox processes the dictionary, whose saved "pic" then loads through setPic.
        x->pic = gensym("");
    });
}

void picFree(FPic *x) {
    forgetPicture(x);
    jbox_free(&x->b);
}

void picPaint(FPic *x, t_object *view) {
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g) return;
    t_rect r = helpbox::localBounds(&x->b, view);
    if (x->svg) {
        double w = 0, h = 0;
        jsvg_get_size(x->svg, &w, &h);
        if (!x->autofit) r = t_rect{0, 0, w, h};
        jgraphics_draw_jsvg(g, x->svg, &r, 0, 1);
    } else if (x->image) {
        const double w = jgraphics_image_surface_get_width(x->image), h = jgraphics_image_surface_get_height(x->image);
        t_rect to{0, 0, w, h};
        if (x->autofit && w > 0 && h > 0) {
            // The smaller ratio makes the whole image fit, and the spare room is halved on both
            // sides: 400 by 200 in a 100 by 100 box gives scale 0.25 and a 100 by 50 picture at y
            // 25.
            const double scale = std::min(r.width / w, r.height / h);
            to = t_rect{(r.width - w * scale) / 2, (r.height - h * scale) / 2, w * scale, h * scale};
        }
        jgraphics_image_surface_draw(g, x->image, t_rect{0, 0, w, h}, to);
    }
}

} // namespace

extern "C" TESSEL_API void ext_main(void *) {
    t_class *c = class_new("fpic", reinterpret_cast<method>(picNew), reinterpret_cast<method>(picFree),
                           int32_t(sizeof(FPic)), nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, reinterpret_cast<method>(picPaint), "paint", ATOMTYPE_CANT, 0);
    class_addattr(c, attr_offset_new("pic", gensym("symbol"), 0, nullptr, reinterpret_cast<method>(setPic),
                                     int32_t(offsetof(FPic, pic))));
    helpbox::savedAndPainted(c, "pic");
    helpbox::longAttribute(c, "autofit", offsetof(FPic, autofit), "Autofit");
    class_register(gensym("box"), c);
    picClass = c;
}
