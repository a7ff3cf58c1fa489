// The popup holder object: its attributes, which read and write the popup
// component (all but "autodismiss", kept in the object), and its direct-call
// messages. The component holds the held view's canvas without owning it:
// freeing the holder hands the canvas back untouched.
#include "uikit/popup_holder.h"

#include <algorithm>
#include <new>

#include "kernel/main_thread.h"
#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/popup_holder_component.h"

namespace {

using tessel::uikit::JPopupHolderComponent;

// The object behind the "jpopupholder" class. The view is borrowed: it is never freed here, and
// "invis" still reads it, so it has to stay valid for as long as the holder receives messages. The
// component belongs to the holder and lives from jpopupholder_new to jpopupholder_free.
struct t_jpopupholder {
    t_object ob;
    t_object *view;                   // the held patcher view
    JPopupHolderComponent *component; // owned
    // A plain char, because the class reads and writes it by its offset as a "char" attribute; its
    // type and the registration must change together.
    char autodismiss;
};

// Null until jpopupholder_initclass has finished. It guards against a second registration and is
// the tag by which jpopupholder_getcomponent recognises a holder.
t_class *holderClass = nullptr;

// The cast drops the function's signature, so the compiler can't check an entry in the tables
// below. A function's parameters have to match what its attribute or message is called with.
#define TESSEL_HOLDER_FN(f) reinterpret_cast<method>(f)

// Dereferences without a check. That holds for attributes and messages because jpopupholder_new
// hands out no holder without a component.
JPopupHolderComponent &holderPopup(t_jpopupholder *x) { return *x->component; }

// A setter called with no atoms switches its flag off; any nonzero integer, such as 2, switches it
// on.
bool holderFlag(t_atom_long ac, t_atom *av) { return ac > 0 && av && atom_getlong(av) != 0; }
float holderNumber(t_atom_long ac, t_atom *av) { return ac > 0 && av ? float(atom_getfloat(av)) : 0.0f; }

// A getter's answer of n atoms, made by fill.
template <typename Fill> t_max_err holderAnswer(t_atom_long n, t_atom_long *ac, t_atom **av, Fill fill) {
    // The caller's count and array go in and come out through ac and av. If no room can be had,
    // fill doesn't run, so a getter never writes through an unusable pointer.
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    *ac = n;
    fill(*av);
    return KERNEL_ERR_NONE;
}

t_max_err holderLong(t_atom_long v, t_atom_long *ac, t_atom **av) {
    return holderAnswer(1, ac, av, [v](t_atom *a) { atom_setlong(a, v); });
}

t_max_err holderFloat(double v, t_atom_long *ac, t_atom **av) {
    return holderAnswer(1, ac, av, [v](t_atom *a) { atom_setfloat(a, v); });
}

// ---- attributes ----

t_max_err getOwnerview(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderAnswer(1, ac, av, [x](t_atom *a) { atom_setobj(a, holderPopup(x).ownerview); });
}
t_max_err setOwnerview(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    // The atom's value is a union, so the type is tested before the object pointer is read. Any
    // other atom, or none, clears the owner view. The pointer is stored without taking ownership.
    holderPopup(x).ownerview = ac > 0 && av && av->a_type == ATOMTYPE_OBJ ? av->a_w.w_obj : nullptr;
    return KERNEL_ERR_NONE;
}

t_max_err getToolbarcmd(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderAnswer(1, ac, av, [x](t_atom *a) { atom_setsym(a, holderPopup(x).toolbarcmd); });
}
// A symbol, or a string object's text; anything else the empty symbol.
t_max_err setToolbarcmd(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    // A string object arrives as an object atom, not a symbol atom, hence the second test.
    const bool text = ac > 0 && av && (av->a_type == ATOMTYPE_SYM || atomisstring(av));
    holderPopup(x).toolbarcmd = text ? atom_getsym(av) : gensym("");
    return KERNEL_ERR_NONE;
}

// The flags of the popup, 0 or 1; some repaint or act when set.
template <char JPopupHolderComponent::*Field> t_max_err getFlag(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderLong(holderPopup(x).*Field ? 1 : 0, ac, av);
}
// Only stores the value: nothing is repainted or laid out. A flag whose change must show or act at
// once needs its own setter, as "drawarrow" and "clickscreenshouldblockmouse" have.
template <char JPopupHolderComponent::*Field> t_max_err setFlag(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).*Field = holderFlag(ac, av) ? 1 : 0;
    return KERNEL_ERR_NONE;
}
t_max_err setDrawarrow(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).drawarrow = holderFlag(ac, av) ? 1 : 0;
    // JUCE calls resized() itself only when the size changes. Here the size stays the same, so the
    // layout is run again by hand before the repaint.
    holderPopup(x).resized();
    holderPopup(x).repaint();
    return KERNEL_ERR_NONE;
}
t_max_err setClickscreen(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    // Goes through the component rather than writing the field, while the getter reads the field
    // directly. The attribute therefore reports whatever the component's setter leaves there.
    holderPopup(x).setClickScreenBlocksMouse(holderFlag(ac, av));
    return KERNEL_ERR_NONE;
}

template <float JPopupHolderComponent::*Field> t_max_err getNumber(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderFloat(holderPopup(x).*Field, ac, av);
}
t_max_err setBorderthickness(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).setBorderThickness(holderNumber(ac, av));
    return KERNEL_ERR_NONE;
}
// For numbers that matter only to drawing: the layout isn't run again, unlike for "drawarrow". No
// atoms means 0.
template <float JPopupHolderComponent::*Field> t_max_err setRepainting(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).*Field = holderNumber(ac, av);
    holderPopup(x).repaint();
    return KERNEL_ERR_NONE;
}

t_max_err getBordercolor(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    // Channels are stored as bytes and reported as fractions: 255 reads back as 1.0 and 51 as 0.2.
    // A value that was set can thus come back slightly rounded.
    const juce::Colour c = holderPopup(x).bordercolor;
    return holderAnswer(4, ac, av, [c](t_atom *a) {
        atom_setfloat(a, c.getRed() / 255.0);
        atom_setfloat(a + 1, c.getGreen() / 255.0);
        atom_setfloat(a + 2, c.getBlue() / 255.0);
        atom_setfloat(a + 3, c.getAlpha() / 255.0);
    });
}
// Red, green, blue (missing ones 0) and alpha (missing: 1), each 0..1.
t_max_err setBordercolor(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    double v[4] = {0, 0, 0, 1};
    // Atoms past the fourth are ignored and each value is clamped. For example, "2 -1 0.5" gives
    // 1, 0, 0.5 and keeps the alpha of 1, an opaque colour.
    for (t_atom_long i = 0; i < std::min<t_atom_long>(ac, 4); ++i) v[i] = juce::jlimit(0.0, 1.0, atom_getfloat(av + i));
    holderPopup(x).bordercolor = juce::Colour::fromFloatRGBA(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
    holderPopup(x).repaint();
    return KERNEL_ERR_NONE;
}

t_max_err getAnimationtime(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderFloat(holderPopup(x).animationtime, ac, av);
}
// Whole milliseconds.
t_max_err setAnimationtime(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    // The fraction is cut off, not rounded: 250.9 is kept as 250, and the getter then answers
    // 250.0.
    holderPopup(x).animationtime = int32_t(holderNumber(ac, av));
    return KERNEL_ERR_NONE;
}
t_max_err getAnimationgrowpos(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderLong(holderPopup(x).animationgrowpos, ac, av);
}
t_max_err setAnimationgrowpos(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).animationgrowpos = int32_t(ac > 0 && av ? atom_getlong(av) : 0);
    return KERNEL_ERR_NONE;
}
t_max_err getFollowedges(t_jpopupholder *x, t_object *, t_atom_long *ac, t_atom **av) {
    return holderLong(holderPopup(x).followedges, ac, av);
}
t_max_err setFollowedges(t_jpopupholder *x, t_object *, t_atom_long ac, t_atom *av) {
    holderPopup(x).setFollowEdges(int(ac > 0 && av ? atom_getlong(av) : 0));
    return KERNEL_ERR_NONE;
}

// ---- messages ----

void *visMethod(t_jpopupholder *x) {
    // The attribute is read at each "vis", so setting "autodismiss" while the popup is up counts
    // from the next showing.
    holderPopup(x).show(x->autodismiss != 0);
    return nullptr;
}

// The popup's place becomes its patcher's default rectangle, then it hides.
void *invisMethod(t_jpopupholder *x) {
    // The whole component's bounds, not the content's as in "getrect". They are taken before
    // hide(), so they are the place the popup had while it was up.
    const juce::Rectangle<int> b = holderPopup(x).getBounds();
    // Without a view or a patcher nothing is stored, but the popup still hides.
    if (t_object *patcher = x->view ? patcherview_get_patcher(x->view) : nullptr) {
        const t_rect r{double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
        object_attr_set_rect(patcher, gensym("defrect"), &r);
    }
    holderPopup(x).hide();
    return nullptr;
}

void *getrectMethod(t_jpopupholder *x, t_rect *out) {
    // The content's rectangle within the holder, which can differ from the component's own bounds
    // that "invis" saves.
    const juce::Rectangle<int> c = holderPopup(x).contentBounds();
    if (out) *out = t_rect{double(c.getX()), double(c.getY()), double(c.getWidth()), double(c.getHeight())};
    return nullptr;
}

void *setrectMethod(t_jpopupholder *x, const t_rect *r) {
    // Coordinates are truncated toward zero, so 10.7 becomes 10. A null rectangle leaves the popup
    // where it is.
    if (r) holderPopup(x).setRect({int(r->x), int(r->y), int(r->width), int(r->height)});
    return nullptr;
}

// The popup never asks for the keyboard focus.
void *getdefaultfocuscomponentMethod(t_jpopupholder *, void **out) {
    if (out) *out = nullptr;
    return nullptr;
}

void *getcomponentpeerMethod(t_jpopupholder *x, void **out) {
    // JUCE answers null while the component is in no native window, so the caller must expect
    // that.
    if (out) *out = holderPopup(x).getPeer();
    return nullptr;
}

// The answer is the return value itself, a 1 in pointer form, not something written through an out
// pointer as in "helpok".
void *paintsbackgroundMethod(t_jpopupholder *) { return reinterpret_cast<void *>(1); }

void *helpokMethod(t_jpopupholder *, t_atom_long *out) {
    if (out) *out = 0;
    return nullptr;
}

void *holderNotifyMethod(t_jpopupholder *) { return nullptr; }

// ---- life ----

void *jpopupholder_new(t_symbol *, t_atom_long argc, t_atom *argv) {
    TESSEL_ASSERT_MAIN_THREAD();
    // The view is required and checked before anything is allocated, so a bad call returns null
    // with nothing to undo.
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ || !argv[0].a_w.w_obj) return nullptr;
    auto *x = static_cast<t_jpopupholder *>(object_alloc(holderClass));
    if (!x) return nullptr;
    x->view = argv[0].a_w.w_obj;
    x->autodismiss = 0;
    x->component = new (std::nothrow) JPopupHolderComponent(x->view);
    if (!x->component) {
        // The component is already null here, which jpopupholder_free tests for, so freeing the
        // half-made object doesn't touch it.
        object_free(x);
        return nullptr;
    }
    t_rect r{0, 0, 0, 0};
    object_attr_get_rect(x->view, gensym("rect"), &r);
    // The popup starts at the view's own rectangle; if that can't be read, r keeps its zeros.
    holderPopup(x).setRect({int(r.x), int(r.y), int(r.width), int(r.height)});
    // The second argument is optional. The dictionary runs the attribute setters, which
    // dereference the component, so this can't move above its creation.
    if (argc > 1 && argv[1].a_type == ATOMTYPE_OBJ && atomisdictionary(argv + 1))
        attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj));
    // Comes last so that attributes given in the dictionary, such as "ownerview" and "toolbarcmd",
    // are already in the component.
    holderPopup(x).positionAtToolbarItem();
    return x;
}

void jpopupholder_free(t_jpopupholder *x) {
    if (!x->component) return;
    // Must come before the delete: the held canvas has to be let go while the component still
    // exists, since it isn't the holder's to destroy.
    x->component->releaseContent();
    delete x->component;
    x->component = nullptr;
}

} // namespace

tessel::uikit::JPopupHolderComponent *jpopupholder_getcomponent(t_object *holder) {
    // Objects of other classes give null, so callers may pass any live object. The pointer
    // returned stays the holder's and dies with it.
    if (!holder || !holderClass || object_class(holder) != holderClass) return nullptr;
    return reinterpret_cast<t_jpopupholder *>(holder)->component;
}

void jpopupholder_initclass(void) {
    // Makes repeated calls harmless: the class is registered once.
    if (holderClass) return;
    t_class *c = class_new("jpopupholder", TESSEL_HOLDER_FN(jpopupholder_new), TESSEL_HOLDER_FN(jpopupholder_free), int32_t(sizeof(t_jpopupholder)),
                           nullptr, ATOMTYPE_GIMME, 0);
    struct Attribute {
        const char *name, *type;
        int32_t size;
        method get, set;
    };
    using P = JPopupHolderComponent;
    // Each template instance is a separate function bound to one member, so a further plain flag
    // needs only a row here. The size is the number of atoms.
    const Attribute attributes[] = {
        {"ownerview", "object", 1, TESSEL_HOLDER_FN(getOwnerview), TESSEL_HOLDER_FN(setOwnerview)},
        {"toolbarcmd", "symbol", 1, TESSEL_HOLDER_FN(getToolbarcmd), TESSEL_HOLDER_FN(setToolbarcmd)},
        {"followownerview", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::followownerview>), TESSEL_HOLDER_FN(setFlag<&P::followownerview>)},
        {"ignorekeypresses", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::ignorekeypresses>), TESSEL_HOLDER_FN(setFlag<&P::ignorekeypresses>)},
        {"positioninsidetoolbar", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::positioninsidetoolbar>),
         TESSEL_HOLDER_FN(setFlag<&P::positioninsidetoolbar>)},
        {"drawarrow", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::drawarrow>), TESSEL_HOLDER_FN(setDrawarrow)},
        {"candragbackground", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::candragbackground>), TESSEL_HOLDER_FN(setFlag<&P::candragbackground>)},
        {"clickscreenshouldblockmouse", "char", 1, TESSEL_HOLDER_FN(getFlag<&P::clickscreenshouldblockmouse>), TESSEL_HOLDER_FN(setClickscreen)},
        {"borderthickness", "float32", 1, TESSEL_HOLDER_FN(getNumber<&P::borderthickness>), TESSEL_HOLDER_FN(setBorderthickness)},
        {"bordercornersize", "float32", 1, TESSEL_HOLDER_FN(getNumber<&P::bordercornersize>),
         TESSEL_HOLDER_FN(setRepainting<&P::bordercornersize>)},
        {"bordercolor", "float32", 4, TESSEL_HOLDER_FN(getBordercolor), TESSEL_HOLDER_FN(setBordercolor)},
        {"toolbaroffset", "float32", 1, TESSEL_HOLDER_FN(getNumber<&P::toolbaroffset>), TESSEL_HOLDER_FN(setRepainting<&P::toolbaroffset>)},
        {"animationtime", "float32", 1, TESSEL_HOLDER_FN(getAnimationtime), TESSEL_HOLDER_FN(setAnimationtime)},
        {"animationgrowpos", "char", 1, TESSEL_HOLDER_FN(getAnimationgrowpos), TESSEL_HOLDER_FN(setAnimationgrowpos)},
        {"followedges", "char", 1, TESSEL_HOLDER_FN(getFollowedges), TESSEL_HOLDER_FN(setFollowedges)},
    };
    // Only "bordercolor", with 4 values, takes the array form. The offsets are 0 because the
    // accessors reach into the component and not into the object's memory.
    for (const Attribute &a : attributes)
        class_addattr(c, a.size > 1 ? attr_offset_array_new(a.name, gensym(a.type), a.size, 0, a.get, a.set, 0, 0)
                                    : attribute_new(a.name, gensym(a.type), 0, a.get, a.set));
    // Without accessors of its own, this attribute is read and written directly at its offset in
    // the object.
    class_addattr(c, attr_offset_new("autodismiss", gensym("char"), 0, nullptr, nullptr,
                                     int32_t(offsetof(t_jpopupholder, autodismiss))));
    struct Message {
        method fn;
        const char *name;
    };
    const Message messages[] = {
        {TESSEL_HOLDER_FN(visMethod), "vis"},
        {TESSEL_HOLDER_FN(invisMethod), "invis"},
        {TESSEL_HOLDER_FN(getrectMethod), "getrect"},
        {TESSEL_HOLDER_FN(setrectMethod), "setrect"},
        {TESSEL_HOLDER_FN(getdefaultfocuscomponentMethod), "getdefaultfocuscomponent"},
        {TESSEL_HOLDER_FN(getcomponentpeerMethod), "getcomponentpeer"},
        {TESSEL_HOLDER_FN(paintsbackgroundMethod), "paintsbackground"},
        {TESSEL_HOLDER_FN(helpokMethod), "helpok"},
        {TESSEL_HOLDER_FN(holderNotifyMethod), "notify"},
    };
    // ATOMTYPE_CANT keeps these messages out of reach of patch cords: they take raw pointers and
    // are meant for calls from C code.
    for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Set last, so the pointer never names a class that is still being filled in.
    holderClass = c;
}

#undef TESSEL_HOLDER_FN
