// The text field object: the UTF-8 text of a box in a kernel block that
// grows as needed, its look (colour, margins, wrapping, justification), the
// measurement the box layer sizes text boxes with (cached until the text,
// the font, the layout settings or the editing state change), and the paint of the text in a
// view. While a view edits the text its editor draws it and the field stays
// silent there. Before the owner marks the field ready, changes tell no one.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "box/box_font_inputs.h"
#include "box/box_internal.h"
#include "box/box_view_services.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "object/registry.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/boxfont.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/textlayout.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"
#include "tessel/uikit/textfield.h"
#include "object/method_cast.h"

using tessel::M;

namespace {

// The text a field starts with lives in its own record: most boxes' text
// fits there, and a field then takes no block of its own.
constexpr uint64_t kFirstCapacity = 31; // a 32-byte buffer

// What the owner's font is made of, with the field's underline and the
// font scale: the same inputs make the same font.
struct FontKey {
    tessel::box::BoxFontInputs inputs;
    bool underline;
    double scale;
    bool operator==(const FontKey &) const = default;
};

struct LayoutCache {
    t_jfont *font; // owned; null: no valid cache
    FontKey key;   // what font was made of
    tessel::box::BoxFontLinks fontLinks; // where the owner's font attributes were answered
    double emwidth, emheight; // of font, as jfont_get_em_dimensions gave them
    int8_t measuring;
    int8_t editing; // an edited text's trailing newline is a line of its own
    double wrap, width, height;
    int32_t lines;
    double minwidth, minheight;
};

} // namespace

struct _textfield {
    t_object ob;
    void *obex;
    t_object *owner;
    char *buffer;      // firstBuffer, or a kernel block of the field's own
    uint64_t capacity; // characters besides the terminator
    char firstBuffer[kFirstCapacity + 1];
    t_jrgba textcolor;
    double textmargins[4]; // left, top, right, bottom
    LayoutCache cache;
    double emwidth, emheight;
    t_symbol *emptytext;
    t_object *editview;
    char editwhenunlocked, editonclick, selectallonedit, noactivate, readonly, wordwrap, useellipsis, autoscroll;
    char wantsreturn, wantstab, autofixwidth, isediting, underline, dontsave, visible, ready, justification;
    char ownertextcolor;
};

namespace {

t_class *theClass = nullptr;

void clearCache(t_textfield *x) {
    if (x->cache.font) jfont_destroy(x->cache.font);
    x->cache.font = nullptr;
}

bool ownsBlock(const t_textfield *x) { return x->buffer && x->buffer != x->firstBuffer; }

void freeText(t_textfield *x) {
    if (ownsBlock(x)) sysmem_freeptr(x->buffer);
    x->buffer = nullptr;
}

// The buffer taken to `bytes`, keeping what it holds up to its new end
// (as sysmem_resizeptr does): the record's own while it fits, else a block.
char *resizedBuffer(t_textfield *x, uint64_t bytes) {
    if (ownsBlock(x) || !x->buffer) return static_cast<char *>(sysmem_resizeptr(x->buffer, int64_t(bytes)));
    if (bytes <= sizeof x->firstBuffer) return x->firstBuffer;
    auto *grown = static_cast<char *>(sysmem_newptr(int64_t(bytes)));
    if (grown) std::memcpy(grown, x->firstBuffer, sizeof x->firstBuffer);
    return grown;
}

// f, underlined when the field says so.
t_jfont *withUnderline(t_textfield *x, t_jfont *f) {
    if (f && x->underline) jfont_set_underline(f, 1);
    return f;
}

// The owner's font, underlined when the field says so.
t_jfont *ownerFont(t_textfield *x) { return withUnderline(x, x->owner ? jbox_createfont(x->owner) : nullptr); }

// The owner's "frozen_text" object, when it has one.
t_object *frozenText(t_textfield *x) {
    t_symbol *const sFrozenText = tessel::kernel::interned<"frozen_text">();
    if (!x->owner || !object_attr_get(x->owner, sFrozenText)) return nullptr;
    auto *o = static_cast<t_object *>(object_attr_getobj(x->owner, sFrozenText));
    return o && tessel::object::isLiveObject(o) ? o : nullptr;
}

void textChanged(t_textfield *x) {
    clearCache(x);
    if (!x->ready) return;
    if (t_object *patcher = x->owner ? jbox_get_patcher(x->owner) : nullptr)
        jpatcher_boxnotify(patcher, x->owner, gensym("textchanged"));
    if (x->owner) object_method(x->owner, gensym("textchanged"));
}

t_max_err settextMethod(t_textfield *x, const char *text) {
    if (!x || !text) return KERNEL_ERR_GENERIC;
    if (x->buffer && std::strcmp(x->buffer, text) == 0) return KERNEL_ERR_NONE;
    const uint64_t length = std::strlen(text);
    if (length > x->capacity) {
        const bool fitsRecord = !ownsBlock(x) && length < sizeof x->firstBuffer;
        auto *grown = fitsRecord ? x->firstBuffer : static_cast<char *>(sysmem_newptr(int64_t(length + 1)));
        if (!grown) {
            error("textfield_settext: out of memory\n");
            return KERNEL_ERR_OUT_OF_MEM;
        }
        if (grown != x->buffer) freeText(x);
        x->buffer = grown;
        x->capacity = length;
    }
    std::memcpy(x->buffer, text, length + 1);
    textChanged(x);
    return KERNEL_ERR_NONE;
}

bool growTo(t_textfield *x, uint64_t length) {
    if (length <= x->capacity) return true;
    auto *grown = resizedBuffer(x, length + 1);
    if (!grown) return false;
    x->buffer = grown;
    x->capacity = length;
    return true;
}

t_max_err appendtextMethod(t_textfield *x, const char *text) {
    if (!text) return KERNEL_ERR_GENERIC;
    const uint64_t have = std::strlen(x->buffer), add = std::strlen(text);
    if (!growTo(x, have + add)) return KERNEL_ERR_GENERIC;
    std::memcpy(x->buffer + have, text, add + 1);
    textChanged(x);
    return KERNEL_ERR_NONE;
}

t_max_err prependtextMethod(t_textfield *x, const char *text) {
    if (!text) return KERNEL_ERR_GENERIC;
    const uint64_t have = std::strlen(x->buffer), add = std::strlen(text);
    if (!growTo(x, have + add)) return KERNEL_ERR_GENERIC;
    std::memmove(x->buffer + add, x->buffer, have + 1);
    std::memcpy(x->buffer, text, add);
    textChanged(x);
    return KERNEL_ERR_NONE;
}

t_max_err gettextptrMethod(t_textfield *x, char **text, int32_t *size) {
    if (!x || !text) return KERNEL_ERR_GENERIC;
    *text = x->buffer;
    if (size) *size = x->capacity > uint64_t(INT32_MAX) ? -1 : int32_t(x->capacity);
    clearCache(x);
    return KERNEL_ERR_NONE;
}

void *getptrMethod(t_textfield *x) {
    clearCache(x);
    return x->buffer;
}

void *getptrForviewMethod(t_textfield *x, t_object *view) {
    if (view && !patcherview_get_locked(view))
        if (t_object *frozen = frozenText(x))
            if (void *text = object_method(frozen, gensym("getptr"))) return text;
    return getptrMethod(x);
}

t_max_err resizetextbufferMethod(t_textfield *x, t_atom_long capacity) {
    if (capacity < 0) return KERNEL_ERR_GENERIC;
    auto *grown = resizedBuffer(x, uint64_t(capacity) + 1);
    if (!grown) return KERNEL_ERR_GENERIC;
    x->buffer = grown;
    x->buffer[capacity] = '\0';
    x->capacity = uint64_t(capacity);
    return KERNEL_ERR_NONE;
}

t_atom_long seteditviewMethod(t_textfield *x, t_object *view) {
    x->editview = view;
    x->isediting = view ? 1 : 0;
    return x->isediting;
}

void *textchangedMethod(t_textfield *x) {
    textChanged(x);
    return nullptr;
}

t_max_err notifyMethod(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    if (!x->ready) {
        clearCache(x);
        return KERNEL_ERR_NONE;
    }
    static t_symbol *const sAttrModified = gensym("attr_modified");
    if (msg != sAttrModified || sender != x) return KERNEL_ERR_NONE;
    t_object *patcher = x->owner ? jbox_get_patcher(x->owner) : nullptr;
    if (!patcher) {
        error("textfield_notify: no patcher.");
        return KERNEL_ERR_NONE;
    }
    // The attribute's "getname", without a dispatch for the kernel's own.
    t_symbol *name = tessel::object::attributeName(static_cast<t_object *>(data));
    // Interned once: every box made tells its field of each attribute set.
    static t_symbol *const told[] = {gensym("textcolor"),   gensym("textmargins"), gensym("noactivate"),
                                     gensym("readonly"),    gensym("wordwrap"),    gensym("useellipsis"),
                                     gensym("autoscroll"),  gensym("wantsreturn"), gensym("wantstab"),
                                     gensym("underline"),   gensym("editonclick"), gensym("justification")};
    static t_symbol *const clearing[] = {gensym("textmargins"), gensym("wordwrap"), gensym("useellipsis"),
                                         gensym("justification")};
    for (t_symbol *c : clearing)
        if (name == c) clearCache(x);
    for (t_symbol *t : told)
        if (name == t) jpatcher_boxnotify(patcher, x->owner, name);
    return KERNEL_ERR_NONE;
}

void *createfontMethod(t_textfield *x) { return ownerFont(x); }

// The box rectangle of the view's mode.
t_rect ownerRect(t_textfield *x, t_object *view) {
    t_rect r{0, 0, 0, 0};
    if (x->owner) jbox_get_rect_for_view(x->owner, view, &r);
    return r;
}

t_max_err newtextlayoutMethod(t_textfield *x, t_object *view, t_jtextlayout **out) {
    if (!out) return KERNEL_ERR_GENERIC;
    const char *text = nullptr;
    method own = x->owner ? object_getmethod(x->owner, gensym("getptr_forview")) : nullptr;
    if (own && own != reinterpret_cast<method>(method_false))
        text = static_cast<const char *>(reinterpret_cast<void *(*)(t_object *, t_object *)>(own)(x->owner, view));
    else
        text = static_cast<const char *>(getptrForviewMethod(x, view));
    if (!text || !*text) text = x->emptytext ? x->emptytext->s_name : "";
    t_jgraphics *g = view ? tessel::box::viewDrawingContext(view) : nullptr;
    t_jtextlayout *layout = jtextlayout_withbgcolor(g, nullptr);
    if (!layout) return KERNEL_ERR_GENERIC;
    t_jfont *font = ownerFont(x);
    const t_rect r = ownerRect(x, view);
    const double *m = x->textmargins;
    long flags = 0;
    if (x->useellipsis) flags = JGRAPHICS_TEXTLAYOUT_NOWRAP | JGRAPHICS_TEXTLAYOUT_USEELLIPSIS;
    else if (!x->wordwrap) flags = JGRAPHICS_TEXTLAYOUT_NOWRAP;
    jtextlayout_set(layout, text, font, 0, 0, r.width - m[2] - m[0], r.height - m[3] - m[1], x->justification,
                    flags);
    if (font) jfont_destroy(font);
    *out = layout;
    return KERNEL_ERR_NONE;
}

void *paintMethod(t_textfield *x, t_object *view) {
    if (!view || view == x->editview) return nullptr;
    t_jgraphics *g = tessel::box::viewDrawingContext(view);
    if (!g) return nullptr;
    t_jtextlayout *layout = nullptr;
    if (newtextlayoutMethod(x, view, &layout) != KERNEL_ERR_NONE || !layout) return nullptr;
    t_jrgba colour{0.5, 0.5, 0.5, 1.0};
    if (x->buffer && *x->buffer) object_attr_getcolor(x->owner, gensym("textcolor"), &colour);
    jtextlayout_settextcolor(layout, &colour);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
    return nullptr;
}

double ceilOf(double v) { return std::ceil(v - 0.0001); }

void *getlayoutinfoMethod(t_textfield *x, t_atom_long measuring, double *width, double *height, t_atom_long *lines,
                          double *minwidth, double *minheight) {
    if (!width || !height || !x->owner) return nullptr;
    const char *text = x->buffer ? x->buffer : "";
    if (t_object *frozen = frozenText(x)) {
        const char *f = static_cast<const char *>(object_method(frozen, gensym("getptr")));
        if (f && std::strlen(f) > std::strlen(text)) {
            text = f;
            clearCache(x);
        }
    }
    LayoutCache &c = x->cache;
    // The kept layout's font is made again only when what it is made of
    // changed: a save asks every box for its line count.
    const FontKey key{tessel::box::boxFontInputs(x->owner, &c.fontLinks), x->underline != 0, jgraphics_getfontscale()};
    t_jfont *font = nullptr;
    double emw = 0, emh = 0;
    if (c.font && c.key == key) {
        emw = c.emwidth;
        emh = c.emheight;
    } else {
        // Made of the inputs just read: asking the box again would read them twice.
        font = withUnderline(x, tessel::box::fontOfInputs(key.inputs));
        if (!font) return nullptr;
        jfont_get_em_dimensions(font, &emw, &emh);
    }
    char *copy = nullptr;
    const size_t n = std::strlen(text);
    if (x->isediting && n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) {
        copy = static_cast<char *>(sysmem_newptr(int64_t(n + 2)));
        if (copy) {
            std::memcpy(copy, text, n);
            copy[n] = 'M';
            copy[n + 1] = '\0';
            text = copy;
        }
    }
    x->emwidth = emw > 0 ? ceilOf(emw) : 0;
    x->emheight = emh > 0 ? ceilOf(emh) : 0;
    *width = std::max(*width, x->emwidth);
    *height = std::max(*height, x->emheight);
    const double *m = x->textmargins;
    const double wrap = x->wordwrap ? *width - m[2] - m[0] : 1e9;
    if (c.font && (c.measuring != 0) == (measuring != 0) && c.editing == x->isediting &&
        (!font || jfont_isequalto(c.font, font)) && c.wrap == wrap) {
        if (font) jfont_destroy(font);
        c.key = key;
        c.emwidth = emw;
        c.emheight = emh;
    } else {
        // The kept font measures again when only the wrap or the mode changed.
        if (!font) font = jfont_reference(c.font);
        clearCache(x);
        double w = 0, h = 0;
        long count = 0;
        jfont_text_measuretext_wrapped(font, text, wrap, long(measuring), &w, &h, &count);
        c.font = font;
        c.key = key;
        c.emwidth = emw;
        c.emheight = emh;
        c.measuring = int8_t(measuring != 0);
        c.editing = x->isediting;
        c.wrap = wrap;
        c.width = ceilOf(w) + m[0] + m[2];
        c.height = ceilOf(h) + m[1] + m[3];
        c.lines = int32_t(count);
        c.minwidth = x->emwidth + m[0] + m[2];
        c.minheight = x->emheight + m[1] + m[3];
    }
    sysmem_freeptr(copy);
    *width = c.width;
    *height = c.height;
    if (lines) *lines = c.lines;
    if (minwidth) *minwidth = c.minwidth;
    if (minheight) *minheight = c.minheight;
    return nullptr;
}

t_max_err appendtodictionaryMethod(t_textfield *x, t_dictionary *d) {
    if (d) dictionary_appendstring(d, gensym("text"), x->buffer ? x->buffer : "");
    return KERNEL_ERR_NONE;
}

t_max_err getEmptytext(t_textfield *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    atom_setsym(*av, x->emptytext ? x->emptytext : gensym(""));
    return KERNEL_ERR_NONE;
}

t_max_err setEmptytext(t_textfield *x, t_object *, t_atom_long ac, t_atom *av) {
    x->emptytext = ac > 0 && av ? atom_getsym(av) : gensym("");
    return KERNEL_ERR_NONE;
}

// The box layer's set of one of its field's attributes. Until the field is
// ready, and while only the field itself hears it (attached to itself, no
// client, its class's own "notify", which then only drops the kept layout),
// the set takes the road object_attr_setvalueof takes for a class attribute
// with a plain setter and drops the layout in place of the notification's
// walk: a read makes seven of these sets for every box. Any other field,
// name or state, and a set that makes the field ready, is told as before.
// The field is live, of this class, not ready, and only it hears its sets
// through its class's own "notify".
[[gnu::always_inline]] inline bool hearsOnlyItselfUnready(t_object *o) {
    using namespace tessel::object;
    auto *x = reinterpret_cast<t_textfield *>(o);
    if (!isLiveObject(o) || classOf(o) != theClass || x->ready || (theClass->flags & CLASS_FLAG_BOX)) return false;
    t_obex_record *r = obexRecordOfLiveObject(o);
    const uint32_t heard = r ? regFlags(r) & (OBEX_FLAG_ATTACHED_TO_SELF | OBEX_FLAG_HAS_CLIENTS) : 0;
    return heard == OBEX_FLAG_ATTACHED_TO_SELF && notifyMethodOf(o, r) == M(notifyMethod);
}

// The name's class attribute with its plain setter, when the field reads
// the name from its class.
[[gnu::always_inline]] inline t_object *plainClassAttribute(t_object *o, t_symbol *name,
                                                             tessel::object::AttributeSetter *setter) {
    using namespace tessel::object;
    t_object *attr = readsClassAttributeOf(o, name) ? class_attr_get(theClass, name) : nullptr;
    *setter = attr ? attributeSetterOf(attr) : AttributeSetter{nullptr, false};
    return setter->plain ? attr : nullptr;
}

// The set itself, as object_attr_setvalueof makes it with a plain setter;
// the notification's walk would reach only the field's "notify", which
// drops the kept layout until the field is ready.
[[gnu::always_inline]] inline t_max_err setPlain(t_textfield *x, t_object *attr,
                                                const tessel::object::AttributeSetter &setter, t_atom_long ac,
                                                t_atom *av) {
    using Setter = t_max_err (*)(void *, t_object *, t_atom_long, t_atom *);
    const t_max_err err = reinterpret_cast<Setter>(setter.set)(x, attr, ac, av);
    tessel::object::attributeMarkSetPlain(attr);
    static t_symbol *const sAttrModified = gensym("attr_modified");
    if (x->ready) object_notify(&x->ob, sAttrModified, attr);
    else clearCache(x);
    return err;
}

t_max_err setUnheard(t_object *o, t_symbol *name, t_atom_long ac, t_atom *av) {
    tessel::object::AttributeSetter setter{nullptr, false};
    t_object *attr = name && hearsOnlyItselfUnready(o) ? plainClassAttribute(o, name, &setter) : nullptr;
    if (!attr) return object_attr_setvalueof(o, name, ac, av);
    return setPlain(reinterpret_cast<t_textfield *>(o), attr, setter, ac, av);
}

// Several longs set in turn, each as setUnheard sets it: the field's state
// is asked once, since a plain setter changes none of it but "ready"; from
// the first set that takes another road (or makes the field ready) on, each
// goes through setUnheard.
void setUnheardLongs(t_object *o, const tessel::box::FieldLong *sets, int n) {
    auto *x = reinterpret_cast<t_textfield *>(o);
    int i = 0;
    if (hearsOnlyItselfUnready(o)) {
        for (; i < n && !x->ready; ++i) {
            tessel::object::AttributeSetter setter{nullptr, false};
            t_object *attr = sets[i].name ? plainClassAttribute(o, sets[i].name, &setter) : nullptr;
            if (!attr) break;
            t_atom a;
            atom_setlong(&a, sets[i].value);
            setPlain(x, attr, setter, 1, &a);
        }
    }
    for (; i < n; ++i) {
        t_atom a;
        atom_setlong(&a, sets[i].value);
        setUnheard(o, sets[i].name, 1, &a);
    }
}

// The class's "dontsave" and "textcolor" attributes as a thread found them
// last (see keptClassAttribute).
thread_local tessel::object::KeptClassAttribute keptDontsave;
// The main thread's alone: the library's thread-local storage stays as it
// was.
tessel::object::KeptClassAttribute keptTextcolor;

// object_attr_getlong(field, "dontsave"), read from the field's byte where
// that is what the getter answers: the class's own offset attribute at the
// byte, unfiltered with the default getter, and no attribute of the field's
// own of that name (a save asks every box's field, once for its text and
// once for its line count). Any other field asks the getter.
t_atom_long dontsaveOf(t_object *o) {
    using namespace tessel::object;
    static t_symbol *const sDontsave = gensym("dontsave"), *const sChar = gensym("char");
    if (!isLiveObject(o) || classOf(o) != theClass || !readsClassAttributeOf(o, sDontsave))
        return object_attr_getlong(o, sDontsave);
    t_object *attr = keptClassAttribute(keptDontsave, theClass, sDontsave);
    // The type and offset are asked each time: a change of type is not counted.
    if (!attr || !attributeReadsOffset(attr, sChar, int32_t(offsetof(t_textfield, dontsave))))
        return object_attr_getlong(o, sDontsave);
    return uint8_t(reinterpret_cast<t_textfield *>(o)->dontsave);
}

// object_attr_getfloat_array(field, "textcolor", 4, rgba) read from the
// field's colour where that is what the getter answers, as dontsaveOf reads
// its byte (a save asks every box's colour); false to ask the getter.
bool textcolorOf(t_object *o, float rgba[4]) {
    using namespace tessel::object;
    static t_symbol *const sTextcolor = gensym("textcolor"), *const sFloat64 = gensym("float64");
    if (!systhread_ismainthread() || !isLiveObject(o) || classOf(o) != theClass ||
        !readsClassAttributeOf(o, sTextcolor))
        return false;
    t_object *attr = keptClassAttribute(keptTextcolor, theClass, sTextcolor);
    if (!attr || !attributeReadsOffsetArray(attr, sFloat64, int32_t(offsetof(t_textfield, textcolor)), 4))
        return false;
    // As the getter's atoms reach the caller's floats: each double as it is.
    const t_jrgba &c = reinterpret_cast<t_textfield *>(o)->textcolor;
    const double held[4] = {c.red, c.green, c.blue, c.alpha};
    for (int i = 0; i < 4; ++i) rgba[i] = float(held[i]);
    return true;
}

void textfieldFree(t_textfield *x) {
    freeText(x);
    clearCache(x);
}

} // namespace

void *textfield_new(t_symbol *, t_atom_long argc, t_atom *argv) {
    if (!theClass) return nullptr;
    if (argc < 1 || !argv || argv[0].a_type != ATOMTYPE_OBJ || !argv[0].a_w.w_obj) {
        error("textfield_new: first parameter needs to be the owner.");
        return nullptr;
    }
    auto *x = static_cast<t_textfield *>(object_alloc(theClass));
    if (!x) return nullptr;
    tessel::object::obexEnforceRecord(x);
    x->owner = argv[0].a_w.w_obj;
    x->buffer = x->firstBuffer;
    x->buffer[0] = '\0';
    x->capacity = kFirstCapacity;
    x->textcolor = t_jrgba{0, 0, 0, 1};
    const double margins[4] = {4, 3, 4, 3};
    std::copy(margins, margins + 4, x->textmargins);
    x->cache = LayoutCache{};
    static t_symbol *const sEmpty = gensym(""), *const sNobox = gensym("nobox");
    x->emptytext = sEmpty;
    x->editonclick = x->selectallonedit = x->wordwrap = x->wantsreturn = x->visible = 1;
    x->justification = 1;
    if (argc > 1 && argv[1].a_type == ATOMTYPE_OBJ && object_classname(argv[1].a_w.w_obj) == gensym("dictionary")) {
        const char *text = nullptr;
        auto *d = reinterpret_cast<t_dictionary *>(argv[1].a_w.w_obj);
        if (dictionary_getstring(d, gensym("text"), &text) == KERNEL_ERR_NONE && text) settextMethod(x, text);
    }
    object_attach_byptr_register(x, x, sNobox);
    return x;
}

void textfield_initclass(void) {
    if (theClass) return;
    t_class *c = class_new("textfield", M(textfield_new), M(textfieldFree), int32_t(sizeof(t_textfield)), nullptr,
                           ATOMTYPE_GIMME, 0);
    class_obexoffset_set(c, int32_t(offsetof(t_textfield, obex)));
    struct Row {
        const char *name;
        const char *type;
        int32_t size;
        int32_t offset;
        bool hidden;
    };
#define TESSEL_FIELD_AT(f) int32_t(offsetof(t_textfield, f))
    const Row rows[] = {
        {"owner", "object", 1, TESSEL_FIELD_AT(owner), true},
        {"textcolor", "float64", 4, TESSEL_FIELD_AT(textcolor), false},
        {"textmargins", "float64", 4, TESSEL_FIELD_AT(textmargins), false},
        {"editview", "object", 1, TESSEL_FIELD_AT(editview), true},
        {"editwhenunlocked", "char", 1, TESSEL_FIELD_AT(editwhenunlocked), false},
        {"editonclick", "char", 1, TESSEL_FIELD_AT(editonclick), false},
        {"selectallonedit", "char", 1, TESSEL_FIELD_AT(selectallonedit), false},
        {"noactivate", "char", 1, TESSEL_FIELD_AT(noactivate), false},
        {"readonly", "char", 1, TESSEL_FIELD_AT(readonly), false},
        {"wordwrap", "char", 1, TESSEL_FIELD_AT(wordwrap), false},
        {"useellipsis", "char", 1, TESSEL_FIELD_AT(useellipsis), false},
        {"autoscroll", "char", 1, TESSEL_FIELD_AT(autoscroll), false},
        {"wantsreturn", "char", 1, TESSEL_FIELD_AT(wantsreturn), false},
        {"wantstab", "char", 1, TESSEL_FIELD_AT(wantstab), false},
        {"autofixwidth", "char", 1, TESSEL_FIELD_AT(autofixwidth), false},
        {"isediting", "char", 1, TESSEL_FIELD_AT(isediting), false},
        {"underline", "char", 1, TESSEL_FIELD_AT(underline), false},
        {"dontsave", "char", 1, TESSEL_FIELD_AT(dontsave), false},
        {"visible", "char", 1, TESSEL_FIELD_AT(visible), false},
        {"ready", "char", 1, TESSEL_FIELD_AT(ready), true},
        {"justification", "char", 1, TESSEL_FIELD_AT(justification), false},
        {"ownertextcolor", "char", 1, TESSEL_FIELD_AT(ownertextcolor), false},
    };
#undef TESSEL_FIELD_AT
    constexpr int32_t kHidden = ATTR_FLAG_USER_NO_GET | ATTR_FLAG_USER_NO_SET;
    for (const Row &r : rows) {
        const int32_t flags = r.hidden ? kHidden : 0;
        t_object *a = r.size > 1 ? attr_offset_array_new(r.name, gensym(r.type), r.size, flags, nullptr, nullptr, 0,
                                                         r.offset)
                                 : attr_offset_new(r.name, gensym(r.type), flags, nullptr, nullptr, r.offset);
        class_addattr(c, a);
    }
    class_addattr(c, attribute_new("emptytext", gensym("symbol"), 0, M(getEmptytext), M(setEmptytext)));
    struct Message {
        method fn;
        const char *name;
    };
    const Message messages[] = {
        {M(settextMethod), "settext"},
        {M(appendtextMethod), "appendtext"},
        {M(prependtextMethod), "prependtext"},
        {M(gettextptrMethod), "gettextptr"},
        {M(getptrMethod), "getptr"},
        {M(getptrForviewMethod), "getptr_forview"},
        {M(resizetextbufferMethod), "resizetextbuffer"},
        {M(seteditviewMethod), "seteditview"},
        {M(textchangedMethod), "textchanged"},
        {M(notifyMethod), "notify"},
        {M(createfontMethod), "createfont"},
        {M(newtextlayoutMethod), "newtextlayout"},
        {M(paintMethod), "paint"},
        {M(getlayoutinfoMethod), "getlayoutinfo"},
        {M(appendtodictionaryMethod), "appendtodictionary"},
    };
    for (const Message &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    theClass = c;
    tessel::box::installTextFieldSet(setUnheard, setUnheardLongs);
    tessel::box::installTextFieldDontsave(dontsaveOf);
    tessel::box::installTextFieldColour(textcolorOf);
}
