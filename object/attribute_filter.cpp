// Attribute filters: the clipping filter (scale, then clip to bounds, then
// back to the attribute's kind of number) and the procedure filter, and the
// calls that make one and install it as an attribute's set or get filter.
#include <cmath>

#include "object/attribute.h"
#include "object/liveness.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::object;

namespace {

// Builds filter objects that an attribute can run over its atoms when it is set or read.
// attributeFilterClassesInit has to run first, because the constructors answer null until their
// class exists. The adders then make a filter by class name, fill in its settings or its
// procedure, and offer it to the attribute through install. From then on the filter's "filter"
// message lands in clipFilter, which rewrites the atoms in place, or in procFilter, which forwards
// them to the stored procedure. The clip settings are themselves attributes of the filter object,
// which is how addClip writes them.
struct ClipFilter {
    t_object ob;
    t_symbol *type;
    double scale;
    double min;
    double max;
    uint8_t usescale;
    uint8_t usemin;
    uint8_t usemax;
};

// The object header must stay the first member, since the record is allocated and passed around as
// a t_object pointer.
struct ProcFilter {
    t_object ob;
    method proc;
};

t_class *clipClass = nullptr;
t_class *procClass = nullptr;

// A plain cast of NaN or of an out-of-range double to an integer is undefined, so those cases are
// settled first. Other values lose their fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
t_atom_long truncated(double v) {
    if (std::isnan(v)) return 0;
    // This literal has no exact double and rounds up to 2^63, the first value that does not fit,
    // hence the >= test. The largest double below it, 2^63 - 1024, still converts exactly.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return t_atom_long(v);
}

void *clipNew() {
    auto *x = clipClass ? static_cast<ClipFilter *>(object_alloc(clipClass)) : nullptr;
    if (!x) return nullptr;
    // The defaults describe a float64 clip to 0..1 without scaling. addClip overwrites all of them
    // except scale and usescale, which it touches only when scaling is asked for.
    x->type = gensym("float64");
    x->scale = 1.0;
    x->min = 0.0;
    x->max = 1.0;
    x->usescale = 0;
    x->usemin = 1;
    x->usemax = 1;
    return x;
}

t_max_err clipFilter(ClipFilter *x, t_symbol *, t_atom_long ac, t_atom *av, void *, t_object *) {
    if (!x) return KERNEL_ERR_INVALID_PTR;
    AttrType t = attrTypeOf(x->type);
    bool integer = t == AttrType::Char || t == AttrType::Long || t == AttrType::Int32 || t == AttrType::AtomLong;
    bool real = t == AttrType::Float32 || t == AttrType::Float64;
    // Types that are neither integer nor real pass through unchanged and count as success, as does
    // a missing atom list.
    if ((!integer && !real) || !av) return KERNEL_ERR_NONE;
    for (t_atom_long i = 0; i < ac; ++i) {
        double v = atom_getfloat(av + i);
        // Scaling comes before clipping, so the bounds are in scaled units: 3 with scale 10 and
        // max 20 becomes 30 and is then cut to 20.
        if (x->usescale) v *= x->scale;
        if (x->usemin && v < x->min) v = x->min;
        // The upper bound is applied last and wins if the two cross: with min 5 and max 2, any
        // number ends as 2. NaN fails both comparisons and gets through, to become 0 for integer
        // types.
        if (x->usemax && v > x->max) v = x->max;
        // The atom is rewritten even when no bound applied, so an integer attribute given 2.7
        // receives the long 2.
        if (integer) atom_setlong(av + i, truncated(v));
        else atom_setfloat(av + i, v);
    }
    return KERNEL_ERR_NONE;
}

void *procNew(method proc) {
    auto *x = procClass ? static_cast<ProcFilter *>(object_alloc(procClass)) : nullptr;
    if (x) x->proc = proc;
    return x;
}

void *procSetproc(ProcFilter *x, method proc) {
    if (x) x->proc = proc;
    return nullptr;
}

method procGetproc(ProcFilter *x) { return x ? x->proc : nullptr; }

t_max_err procFilter(ProcFilter *x, t_symbol *, t_atom_long ac, t_atom *av, void *target, t_object *attr) {
    // A filter without a procedure refuses the call instead of letting the atoms through.
    if (!x || !x->proc || !target || !attr) return KERNEL_ERR_INVALID_PTR;
    // The argument order changes here: the message carries the atoms before the target, the
    // procedure takes target and attribute first. The cast is unchecked, so the stored procedure
    // must really have this signature.
    return reinterpret_cast<t_attr_filter_proc>(x->proc)(target, attr, ac, av);
}

t_object *genericClone(t_object *x) { return object_clone_generic(x); }

t_object *makeFilter(const char *className) {
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym(className), nullptr));
}

// The attribute takes the filter, or the filter is freed again.
t_max_err install(t_object *attr, t_object *filter, bool setFilter) {
    // The attribute answers with an error code carried in a pointer-sized result. Whatever code it
    // was, callers of install see only the generic error.
    auto r = t_max_err(intptr_t(object_method(attr, gensym(setFilter ? "filterset" : "filterget"), filter)));
    if (r != KERNEL_ERR_NONE) {
        freeobject(filter);
        return KERNEL_ERR_GENERIC;
    }
    return KERNEL_ERR_NONE;
}

t_max_err addClip(t_object *attr, bool setFilter, bool usescale, double scale, double min, double max,
                  t_atom_long usemin, t_atom_long usemax) {
    if (!attr || !isLiveObject(attr)) return KERNEL_ERR_GENERIC;
    t_object *f = makeFilter("attr_filter_clip");
    if (!f) return KERNEL_ERR_GENERIC;
    // The type is read once, at installation, and decides from then on whether clipFilter writes
    // longs or floats.
    object_attr_setsym(f, gensym("type"), attributeType(attr));
    if (usescale) {
        object_attr_setfloat(f, gensym("scale"), scale);
        object_attr_setlong(f, gensym("usescale"), 1);
    }
    object_attr_setfloat(f, gensym("min"), min);
    object_attr_setfloat(f, gensym("max"), max);
    object_attr_setlong(f, gensym("usemin"), usemin);
    object_attr_setlong(f, gensym("usemax"), usemax);
    return install(attr, f, setFilter);
}

t_max_err addProc(t_object *attr, method proc, bool setFilter) {
    if (!attr || !isLiveObject(attr)) return KERNEL_ERR_GENERIC;
    t_object *f = makeFilter("attr_filter_proc");
    if (!f) return KERNEL_ERR_GENERIC;
    object_method(f, gensym("setproc"), proc);
    return install(attr, f, setFilter);
}

} // namespace

namespace tessel::object {

void attributeFilterClassesInit() {
    if (clipClass) return;
    t_symbol *nobox = gensym("nobox");
    t_class *c = class_new("attr_filter_clip", reinterpret_cast<method>(clipNew), nullptr,
                           int32_t(sizeof(ClipFilter)), nullptr, 0);
    if (c) {
        class_addmethod(c, reinterpret_cast<method>(clipFilter), "filter", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(genericClone), "object_clone", ATOMTYPE_CANT, 0);
        struct Field {
            const char *name, *type;
            size_t offset;
        };
        // addClip sets these fields by name, so a name changed here must change there too. The
        // flags are declared "char" to match their single byte; a wider type would reach into the
        // neighbouring fields.
        const Field fields[] = {
            {"type", "symbol", offsetof(ClipFilter, type)},    {"scale", "float64", offsetof(ClipFilter, scale)},
            {"min", "float64", offsetof(ClipFilter, min)},     {"max", "float64", offsetof(ClipFilter, max)},
            {"usescale", "char", offsetof(ClipFilter, usescale)}, {"usemin", "char", offsetof(ClipFilter, usemin)},
            {"usemax", "char", offsetof(ClipFilter, usemax)},
        };
        for (const Field &f : fields)
            class_addattr(c, attr_offset_new(f.name, gensym(f.type), 0, nullptr, nullptr, int32_t(f.offset)));
        // Methods and attributes must be complete before this call: registration builds the class
        // prototype from the attributes and makes their table read-only.
        class_register(nobox, c);
        clipClass = c;
    }
    t_class *p = class_new("attr_filter_proc", reinterpret_cast<method>(procNew), nullptr, int32_t(sizeof(ProcFilter)),
                           nullptr, ATOMTYPE_CANT, 0);
    if (p) {
        class_addmethod(p, reinterpret_cast<method>(procFilter), "filter", ATOMTYPE_CANT, 0);
        class_addmethod(p, reinterpret_cast<method>(procSetproc), "setproc", ATOMTYPE_CANT, 0);
        class_addmethod(p, reinterpret_cast<method>(procGetproc), "getproc", ATOMTYPE_CANT, 0);
        class_addmethod(p, reinterpret_cast<method>(genericClone), "object_clone", ATOMTYPE_CANT, 0);
        class_register(nobox, p);
        procClass = p;
    }
}

} // namespace tessel::object

t_object *attr_filter_clip_new(void) { return static_cast<t_object *>(clipNew()); }

t_object *attr_filter_proc_new(method proc) { return static_cast<t_object *>(procNew(proc)); }

t_max_err attr_addfilterset_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax) {
    return addClip(attr, true, false, 1.0, min, max, usemin, usemax);
}

t_max_err attr_addfilterget_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax) {
    return addClip(attr, false, false, 1.0, min, max, usemin, usemax);
}

t_max_err attr_addfilterset_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                       int32_t usemax) {
    return addClip(attr, true, true, scale, min, max, usemin, usemax);
}

t_max_err attr_addfilterget_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                       int32_t usemax) {
    return addClip(attr, false, true, scale, min, max, usemin, usemax);
}

t_max_err attr_addfilter_clip(t_object *attr, double min, double max, int32_t usemin, int32_t usemax) {
    // Only a set filter is installed, so the limits act on what gets stored and reading is left
    // alone.
    return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}

t_max_err attr_addfilter_clip_scale(t_object *attr, double scale, double min, double max, int32_t usemin,
                                    int32_t usemax) {
    // With scale 100 and bounds 0..1000, setting 5 stores 500, and reading multiplies by 0.01 to
    // give 5 again. The get filter passes 0 for both bound switches, so its zero bounds have no
    // effect, and it is added only once the set filter is in.
    t_max_err err = attr_addfilterset_clip_scale(attr, scale, min, max, usemin, usemax);
    // Reading undoes the scale.
    if (err == KERNEL_ERR_NONE) err = addClip(attr, false, true, 1.0 / scale, 0.0, 0.0, 0, 0);
    return err;
}

t_max_err attr_addfilterset_proc(t_object *attr, method proc) { return addProc(attr, proc, true); }

// Installs a get filter (not a second set filter).
t_max_err attr_addfilterget_proc(t_object *attr, method proc) { return addProc(attr, proc, false); }
