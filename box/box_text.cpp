// A box's text in its two places: the stored text atoms (the box's content
// as a message list) and the text field that lays it out and shows it.
// The atoms are turned into the field's text here, under a lock where the
// caller asks for one, and the common text-field messages of the box layer
// live here: "settext", "bfont", "fontchanged", "measuretext",
// "fontfixwidth", the "boxatoms" attribute, the prototype size of
// "bfixwidth" for boxes without a text field, and the road the box layer
// sets its fields' attributes by.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "box/box_internal.h"
#include "kernel/char_class.h"
#include "kernel/number_text.h"
#include "kernel/symbol.h"
#include "kernel/thread_block.h"
#include "object/liveness.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/fontinfo.h"

using tessel::patcher::asPatcher;
using tessel::patcher::getterOut;

namespace tessel::box {

namespace {

using LayoutInfo = void (*)(t_object *, t_atom_long, double *, double *, t_atom_long *, double *, double *);
using Reline = void (*)(t_object *, t_symbol *, t_atom_long);

t_symbol *patchingRect() {
    static t_symbol *const s = gensym("patching_rect");
    return s;
}
t_symbol *presentationRect() {
    static t_symbol *const s = gensym("presentation_rect");
    return s;
}

t_atombuf *storedAtoms(t_jbox *b) { return static_cast<t_atombuf *>(b->b_textatoms); }

// A handle the stored atoms are converted into. The thread keeps one for
// it between conversions: every box a file's read makes converts its atoms
// once, and a handle made and freed for each took and returned its blocks.
// A conversion while the kept one is in use (a field's "settext" that
// updates another box's field) takes a handle of its own.
class TextHandle {
public:
    TextHandle() {
        Kept *k = tessel::kernel::threadBlock<Kept>();
        if (k && !k->busy) {
            if (!k->h) k->h = sysmem_newhandle(0);
            if (k->h) {
                k->busy = true;
                kept_ = k;
                h_ = k->h;
                return;
            }
        }
        h_ = sysmem_newhandle(0);
    }
    ~TextHandle() {
        if (kept_) kept_->busy = false;
        else sysmem_freehandle(h_);
    }
    TextHandle(const TextHandle &) = delete;
    TextHandle &operator=(const TextHandle &) = delete;
    t_handle get() const { return h_; }

private:
    // Freed with the thread's other blocks; a conversion after the thread's
    // end takes a handle of its own.
    struct Kept {
        t_handle h = nullptr;
        bool busy = false;
        ~Kept() { sysmem_freehandle(h); }
    };
    Kept *kept_ = nullptr;
    t_handle h_ = nullptr;
};

// The stored atoms as text into h, converted inside the lock when one is
// given, and ended by a zero byte; null when the box stores none or the
// text could not be written. The text lives as long as h is not changed.
const char *storedTextIn(t_jbox *b, t_handle h, t_critical lock, t_systhread_mutex mutex, bool locked,
                         t_atom_long *length) {
    t_atombuf *atoms = storedAtoms(b);
    *length = 0;
    if (!atoms || !h) return nullptr;
    if (mutex) systhread_mutex_lock(mutex);
    else if (locked) critical_enter(lock);
    atombuf_totext(atoms, h, length);
    if (mutex) systhread_mutex_unlock(mutex);
    else if (locked) critical_exit(lock);
    if (sysmem_resizehandle(h, uint64_t(*length) + 1) != KERNEL_ERR_NONE || !*h) {
        *length = 0;
        return nullptr;
    }
    (*h)[*length] = '\0';
    return *h;
}

// The stored atoms as text, converted inside the lock when one is given.
// Empty when the box stores none.
std::string storedText(t_jbox *b, t_critical lock, t_systhread_mutex mutex, bool locked) {
    TextHandle h;
    t_atom_long length = 0;
    const char *text = storedTextIn(b, h.get(), lock, mutex, locked, &length);
    return text ? std::string(text, size_t(length)) : std::string();
}

void setFieldText(t_jbox *b, const char *text, bool redraw = true) {
    if (!b->b_textfield) return;
    object_method(b->b_textfield, tessel::kernel::interned<"settext">(), text);
    if (redraw && b->b_useimagebuffer) jbox_redraw(b);
}

// The field takes the stored atoms' text straight from the handle it was
// converted into. A field still owed is not made for it: made, it shows
// the atoms as they are then; the box asks to be drawn as it would.
void setFieldTextFromAtoms(t_jbox *b, t_critical lock, t_systhread_mutex mutex, bool locked, bool redraw = true) {
    if (textFieldOwed(b)) {
        if (redraw && b->b_useimagebuffer) jbox_redraw(b);
        return;
    }
    TextHandle h;
    t_atom_long length = 0;
    const char *text = storedTextIn(b, h.get(), lock, mutex, locked, &length);
    setFieldText(b, text ? text : "", redraw);
}

// Whether the atoms written as text (atombuf_totext) give `text` back byte
// for byte, for the plainest texts: tokens split at single spaces, each the
// text the writer makes of its atom unchanged, a symbol that begins with a
// letter or '_' and holds only printable ASCII the writer neither escapes
// nor quotes, or an integer in its decimal form. Anything else (a run of
// blanks, a separator, a float, a dollar, another byte) answers no, and
// the atoms are written as before.
struct PlainBytes {
    bool is[256] = {};
    constexpr PlainBytes() {
        for (int c = '!'; c < 0x7F; ++c) is[c] = c != ';' && c != ',' && c != '\\' && c != '"';
    }
};
constexpr PlainBytes kPlain;

bool writesBackAs(const t_atombuf *atoms, const char *text) {
    const t_atom_long n = atoms->a_argc > 0 ? atoms->a_argc : 0;
    const char *p = text;
    for (t_atom_long i = 0; i < n; ++i) {
        if (i > 0 && *p++ != ' ') return false;
        const char *start = p;
        while (kPlain.is[uint8_t(*p)]) ++p;
        const size_t length = size_t(p - start);
        if (length == 0) return false;
        const t_atom &a = atoms->a_argv[i];
        if (a.a_type == ATOMTYPE_SYM) {
            const char *name = a.a_w.w_sym ? a.a_w.w_sym->s_name : nullptr;
            if (!(tessel::kernel::isLetter(*start) || *start == '_') || !name ||
                std::strncmp(name, start, length) != 0 || name[length])
                return false;
        } else if (a.a_type == ATOMTYPE_LONG) {
            char digits[tessel::kernel::kNumberTextCapacity];
            if (tessel::kernel::formatLong(digits, a.a_w.w_long) != length || std::memcmp(digits, start, length) != 0)
                return false;
        } else {
            return false;
        }
    }
    return *p == 0;
}

bool layoutAt(t_jbox *b, double width, double height, double *textWidth, double *textHeight, t_atom_long *lines) {
    t_object *field = boxTextField(b);
    method m = field ? zgetfn(field, tessel::kernel::interned<"getlayoutinfo">()) : nullptr;
    if (!m) return false;
    double w = width, h = height, smallest = 0, height2 = 0;
    t_atom_long n = 0;
    reinterpret_cast<LayoutInfo>(m)(field, 1, &w, &h, &n, &smallest, &height2);
    if (textWidth) *textWidth = w;
    if (textHeight) *textHeight = h;
    if (lines) *lines = n;
    return true;
}

t_rect rectNamed(t_jbox *b, t_symbol *which) {
    return which == presentationRect() ? b->b_presentation_rect : b->b_patching_rect;
}

// --- messages ---

void *boxSettext(t_jbox *b, t_symbol *text) {
    jbox_settextandredraw(&b->b_ob, text ? text->s_name : "");
    return nullptr;
}

void *boxBfont(t_jbox *b, t_atom_long size, t_atom_long number) {
    t_symbol *name = fontinfo_getname(int16_t(number));
    int16_t s16 = int16_t(size);
    t_object *box = &b->b_ob;
    // Through the attributes where they are styled, so the values become
    // the box's own as a set does; into the fields otherwise.
    auto styled = [box](const char *attr) {
        t_object *a = object_attr_get(box, gensym(attr));
        return a && tessel::patcher::style_attrisstyleable(a);
    };
    if (name && *name->s_name) {
        if (styled("fontname")) object_attr_setsym(box, gensym("fontname"), name);
        else b->b_fontname = name;
    }
    if (s16 > 0) {
        if (styled("fontsize")) object_attr_setfloat(box, gensym("fontsize"), s16);
        else b->b_fontsize = s16;
    }
    object_method(box, gensym("fontchanged"), gensym("fontsize"));
    return nullptr;
}

void *boxFontchanged(t_jbox *b, t_symbol *attr) {
    jbox_validaterects(&b->b_ob);
    tellPatcher(b, gensym("fontchanged"));
    if (attr == gensym("textjustification")) jbox_settextjustification(&b->b_ob, b->b_textjustification);
    jbox_redraw(b);
    return nullptr;
}

void *boxMeasuretext(t_jbox *b, t_symbol *which, t_atom_long *lines, double *ratio) {
    t_rect r = rectNamed(b, which == presentationRect() ? presentationRect() : patchingRect());
    double w = 0;
    t_atom_long n = 0;
    if (!layoutAt(b, r.width, r.height, &w, nullptr, &n)) return nullptr;
    if (lines) *lines = n;
    if (ratio) *ratio = r.width > 0 ? w / r.width : 0;
    return nullptr;
}

void *boxFontfixwidth(t_jbox *b, t_symbol *which, t_atom_long lines, double ratio) {
    if (which != presentationRect()) which = patchingRect();
    if (method reline = zgetfn(&b->b_ob, gensym("reline"))) reinterpret_cast<Reline>(reline)(&b->b_ob, which, lines);
    t_rect r = rectNamed(b, which);
    double measured = 0;
    if (!layoutAt(b, r.width, r.height, &measured, nullptr, nullptr)) return nullptr;
    double width = ratio != 0 ? std::ceil(measured / ratio) : r.width;
    if (object_attr_getlong(b->b_textfield, gensym("isediting"))) object_method(b->b_textfield, gensym("textchanged"));
    jbox_rectchanged(&b->b_ob, which, r.x, r.y, width, r.height);
    return nullptr;
}

// "bfixwidth" of boxes without a text field: back to the class
// prototype's size.
void *boxPrototypeFixwidth(t_jbox *b, t_symbol *, t_atom_long ac, t_atom *av) {
    t_symbol *key = patchingRect();
    if (ac > 0 && av) {
        if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym) key = av->a_w.w_sym;
        else if (av->a_type == ATOMTYPE_OBJ && av->a_w.w_obj)
            key = patcherview_get_presentation(static_cast<t_object *>(av->a_w.w_obj)) ? presentationRect()
                                                                                         : patchingRect();
    }
    t_dictionary *proto = dictionary_prototypefromclass(object_class(&b->b_ob));
    if (!proto) return nullptr;
    t_rect r{};
    auto found = [&](t_symbol *k) {
        return dictionary_gettrect(proto, k, &r) == KERNEL_ERR_NONE && r.width != 0 && r.height != 0;
    };
    bool ok = found(key);
    if (!ok && key == presentationRect()) ok = found(patchingRect());
    if (!ok) ok = found(gensym("rect"));
    if (!ok) return nullptr;
    t_atom size[2];
    atom_setfloat(size, r.width);
    atom_setfloat(size + 1, r.height);
    object_attr_setvalueof(&b->b_ob, key == patchingRect() ? gensym("patching_size") : gensym("presentation_size"), 2,
                           size);
    return nullptr;
}

// Installed once, when the text field class is made, before any box
// makes a field.
TextFieldSet installedFieldSet = nullptr;
TextFieldLongsSet installedFieldLongs = nullptr;
TextFieldDontsave installedDontsave = nullptr;
TextFieldColour installedColour = nullptr;

} // namespace

void installTextFieldSet(TextFieldSet set, TextFieldLongsSet longs) {
    installedFieldSet = set;
    installedFieldLongs = longs;
}

void installTextFieldDontsave(TextFieldDontsave get) { installedDontsave = get; }

void installTextFieldColour(TextFieldColour get) { installedColour = get; }

void textFieldColour(t_object *field, float rgba[4]) {
    if (!installedColour || !installedColour(field, rgba))
        object_attr_getfloat_array(field, tessel::kernel::interned<"textcolor">(), 4, rgba);
}

t_atom_long textFieldDontsave(t_object *field) {
    return installedDontsave ? installedDontsave(field)
                             : object_attr_getlong(field, tessel::kernel::interned<"dontsave">());
}

t_max_err setTextFieldAttribute(t_object *field, t_symbol *name, t_atom_long ac, t_atom *av) {
    return installedFieldSet ? installedFieldSet(field, name, ac, av) : object_attr_setvalueof(field, name, ac, av);
}

t_max_err setTextFieldLong(t_object *field, t_symbol *name, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    return setTextFieldAttribute(field, name, 1, &a);
}

void setTextFieldLongs(t_object *field, const FieldLong *sets, int n) {
    if (installedFieldLongs) {
        installedFieldLongs(field, sets, n);
        return;
    }
    for (int i = 0; i < n; ++i) setTextFieldLong(field, sets[i].name, sets[i].value);
}

t_max_err getBoxAtomsAttr(t_jbox *b, t_object *, t_atom_long *ac, t_atom **av) {
    t_atombuf *atoms = storedAtoms(b);
    if (!atoms) return KERNEL_ERR_GENERIC;
    t_atom_long n = atoms->a_argc;
    if (n <= 0) {
        *ac = 0;
        return KERNEL_ERR_NONE;
    }
    t_atom *out = getterOut(ac, av, n);
    if (!out) return KERNEL_ERR_OUT_OF_MEM;
    char text[64];
    for (t_atom_long i = 0; i < *ac; ++i) {
        const t_atom &a = atoms->a_argv[i];
        switch (a.a_type) {
        case ATOMTYPE_SEMI: atom_setsym(out + i, gensym(";")); break;
        case ATOMTYPE_COMMA: atom_setsym(out + i, gensym(",")); break;
        case ATOMTYPE_DOLLAR:
            std::snprintf(text, sizeof text, "$%ld ", long(a.a_w.w_long));
            atom_setsym(out + i, gensym(text));
            break;
        case ATOMTYPE_DOLLSYM: {
            std::string s = std::string("$") + (a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
            atom_setsym(out + i, gensym(s.c_str()));
            break;
        }
        default: out[i] = a;
        }
    }
    return KERNEL_ERR_NONE;
}

void showStoredAtoms(t_jbox *b, const char *read, bool redraw) {
    t_atombuf *atoms = storedAtoms(b);
    if (!atoms) return;
    if (read && writesBackAs(atoms, read)) setFieldText(b, read, redraw);
    else setFieldTextFromAtoms(b, nullptr, nullptr, false, redraw);
}

bool boxSavedText(t_jbox *b, std::string *out) {
    out->clear();
    if (storedAtoms(b)) {
        // The text as written, before the patcher's arguments went into it.
        static t_symbol *const sFrozen = gensym("frozen_text"), *const sSaveFrozen = gensym("save_frozen_text");
        if (object_attr_get(&b->b_ob, sFrozen) && b->b_patcher && object_attr_getlong(b->b_patcher, sSaveFrozen)) {
            auto *frozen = static_cast<t_object *>(object_attr_getobj(&b->b_ob, sFrozen));
            if (frozen && tessel::object::isLiveObject(frozen)) {
                const char *text = string_getptr(reinterpret_cast<t_string *>(frozen));
                *out = text ? text : "";
                return true;
            }
        }
        // The text the atoms were read from, when they write back as it
        // (looked at as it is: the kept dictionary is not changed), else
        // the atoms written as text.
        static t_symbol *const sText = gensym("text");
        const char *read = nullptr;
        if (t_dictionary *kept = keptKeys(b); kept && dictionary_getstring(kept, sText, &read) == KERNEL_ERR_NONE &&
                                              read && writesBackAs(storedAtoms(b), read))
            *out = read;
        else
            *out = storedText(b, nullptr, nullptr, false);
        return !out->empty();
    }
    t_object *field = boxTextField(b);
    if (!field || textFieldDontsave(field)) return false;
    const char *text = nullptr;
    object_method(field, gensym("gettextptr"), &text, nullptr);
    if (!text || !*text) return false;
    *out = text;
    return true;
}

t_atom_long boxSavedLineCount(t_jbox *b, bool presentation) {
    t_object *field = boxTextField(b);
    if (!field || textFieldDontsave(field)) return 0;
    const t_rect r = presentation ? b->b_presentation_rect : b->b_patching_rect;
    if (presentation && (r.width <= 0 || r.height <= 0)) return 0;
    t_atom_long lines = 0;
    if (!layoutAt(b, r.width, r.height, nullptr, nullptr, &lines)) return 0;
    return lines;
}

void declareTextMessages(t_class *c, int32_t flags) {
    if (flags & JBOX_TEXTFIELD) {
        class_addmethod(c, reinterpret_cast<method>(boxSettext), "settext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(boxBfont), "bfont", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(boxFontchanged), "fontchanged", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(boxMeasuretext), "measuretext", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(boxFontfixwidth), "fontfixwidth", ATOMTYPE_CANT, 0);
    } else if (flags & JBOX_FIXWIDTH) {
        class_addmethod(c, reinterpret_cast<method>(boxPrototypeFixwidth), "bfixwidth", ATOMTYPE_GIMME, 0);
    }
}

} // namespace tessel::box

using namespace tessel::box;

void jbox_updatetextfield(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_textatoms) return;
    setFieldTextFromAtoms(b, nullptr, nullptr, false);
}

void jbox_updatetextfield_safe(t_object *box, t_atom_long lock) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_textatoms) return;
    // The scheduler's own critical section is the kernel's global one here.
    setFieldTextFromAtoms(b, nullptr, nullptr, lock != 0);
}

void jbox_updatetextfield_lockmutex(t_object *box, t_systhread_mutex mutex) {
    t_jbox *b = asBox(box);
    if (!b || !b->b_textatoms) return;
    setFieldTextFromAtoms(b, nullptr, mutex, true);
}

void jbox_settextandredraw(t_object *box, const char *text) {
    t_jbox *b = asBox(box);
    if (!boxTextField(b)) return;
    setFieldText(b, text ? text : "");
}

void jbox_applyrect(t_object *box, t_symbol *which, t_rect *rect) {
    t_jbox *b = asBox(box);
    if (!b || !rect) return;
    if (which != presentationRect()) which = patchingRect();
    if (!b->b_growboth && boxTextField(b)) {
        t_rect old = rectNamed(b, which);
        t_atom_long lines = 0;
        layoutAt(b, old.width, old.height, nullptr, nullptr, &lines);
        if (old.height > 0) object_attr_setfloat(box, gensym("fontsize"), b->b_fontsize * rect->height / old.height);
        object_attr_set_rect(box, which, rect);
        if (method reline = zgetfn(box, gensym("reline"))) reinterpret_cast<Reline>(reline)(box, which, lines);
        return;
    }
    object_attr_set_rect(box, which, rect);
}
