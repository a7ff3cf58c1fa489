// The hooks through which the attribute inspector asks a patcher how to
// present it (window place, colour, title, fonts, toolbar), the file
// extension of patchers, and the names of its boxes.
#include <cstdio>
#include <cstring>

#include "patcher/arrangement.h"
#include "patcher/patcher_internal.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "object/method_cast.h"

using namespace tessel::patcher;

namespace {

// Answers a fixed place and size. Each output is optional by itself, so a caller may ask for some
// of the values only.
void *inspectorRect(t_jpatcher *, double *x, double *y, double *w, double *h) {
    if (x) *x = 100;
    if (y) *y = 100;
    if (w) *w = 560;
    if (h) *h = 500;
    return nullptr;
}

// Components run from 0 to 1. The divisor must stay floating point: 243 / 255 in integers would
// give 0.
void *inspectorColor(t_jpatcher *, double *r, double *g, double *b, double *a) {
    if (r) *r = 243 / 255.0;
    if (g) *g = 237 / 255.0;
    if (b) *b = 235 / 255.0;
    if (a) *a = 1.0;
    return nullptr;
}

// A patcher without a name gets the title with nothing before the space. snprintf cuts at 599
// characters, so a name longer than 589 loses part of the " inspector" ending. The title is
// returned as well as stored, so out may be null.
void *inspectorTitle(t_jpatcher *p, t_symbol **out) {
    char text[600];
    std::snprintf(text, sizeof text, "%s inspector", p->name ? p->name->s_name : "");
    t_symbol *title = gensym(text);
    if (out) *out = title;
    return title;
}

void *inspectorCustomize(t_jpatcher *, t_object *inspector) {
    if (inspector) object_attr_setfloat(inspector, gensym("name_width"), 260.0);
    return nullptr;
}

// Hands out the names of the font attributes, not their values; the asker has to look those up
// itself.
void *inspectorFontattr(t_jpatcher *, t_symbol **name, t_symbol **size, t_symbol **face) {
    if (name) *name = gensym("default_fontname");
    if (size) *size = gensym("default_fontsize");
    if (face) *face = gensym("default_fontface");
    return nullptr;
}

void *inspectorToolbarid(t_jpatcher *, t_symbol **out) {
    t_symbol *id = gensym("patcherinspector");
    if (out) *out = id;
    return id;
}

// A buffer too small for the whole suffix gets the empty text, never a cut
// suffix that names another type.
void *extensionMethod(t_jpatcher *, char *buffer, t_atom_long length) {
    // sizeof counts the terminating zero, so the suffix needs 11 bytes: a length of 10 yields the
    // empty text and 11 the whole suffix.
    static constexpr char kSuffix[] = ".tesselpat";
    if (!buffer || length <= 0) return nullptr;
    if (size_t(length) < sizeof kSuffix) buffer[0] = '\0';
    else std::memcpy(buffer, kSuffix, sizeof kSuffix);
    return nullptr;
}

// Both outputs are required. They are cleared first, so a patcher with no varnames table reports
// zero names and a null list.
void *getboxnamesMethod(t_jpatcher *p, int32_t *count, t_symbol ***keys) {
    if (!count || !keys) return nullptr;
    *count = 0;
    *keys = nullptr;
    if (p->varnames) hashtab_getkeys(p->varnames, count, keys);
    return nullptr;
}

} // namespace

namespace tessel::patcher {
// Handlers are bound by message name and called through an erased type, so changing a handler's
// parameters means changing each sender too.
void addInspectorHooks(t_class *c) {
    class_addmethod(c, M(inspectorRect), "inspector_rect", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(inspectorColor), "inspector_color", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(inspectorTitle), "inspector_title", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(inspectorCustomize), "inspector_customize", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(inspectorFontattr), "inspector_fontattr", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(inspectorToolbarid), "inspector_toolbarid", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(extensionMethod), "extension", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(getboxnamesMethod), "getboxnames", ATOMTYPE_CANT, 0);
}
} // namespace tessel::patcher
