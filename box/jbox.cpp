// The life of a box: its record filled from the box dictionary (patcher,
// id, name, geometry, font, flags and the keys it must write back), its
// place in its patcher's boxes, its registration, the "ready"
// announcement, and its leaving. A box needs its patcher: without one the
// constructor stops and reports it, and the class frees the box.
#include <cstring>
#include <string>
#include <utility>

#include "box/box_geometry.h"
#include "box/box_internal.h"
#include "box/box_key_filter.h"
#include "files/patcher_load_state.h"
#include "object/class_record.h"
#include "object/class_tables.h"
#include "object/dictionary_copy.h"
#include "object/dictionary_internal.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "object/patcher_place.h"
#include "patcher/patcher_internal.h"
#include "patcher/style.h"
#include "patcher/ui_symbols.h"
#include "kernel/symbol.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/runtime/post.h"

using tessel::kernel::interned;
using tessel::object::isLiveObject;
using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

t_symbol *layoutKey() {
    static t_symbol *const k = gensym("#jbox_layout");
    return k;
}

t_symbol *keptKey() {
    static t_symbol *const k = gensym("#jbox_kept");
    return k;
}

// One atom is stored as itself, several as an atom array.
void storeAtoms(t_dictionary *d, t_symbol *key, t_atom_long ac, t_atom *av) {
    if (ac == 1) dictionary_appendatom(d, key, av);
    else dictionary_appendatoms(d, key, ac, av);
}

// The dictionary a box keeps to write back: the keys it was made with, the
// values of "replaced_args" in place of the ones the constructor saw, and
// none of the creation-only keys. The class defaults filled in after the
// keys that were read (from "#jbox_readkeys_end" on) are not the box's own;
// they are left out of the copy rather than copied and deleted.
t_dictionary *keepKeys(t_dictionary *d) {
    if (!d || !tessel::object::isDictionary(d)) return dictionary_new();
    // Creation-only keys: the patcher, a placeholder's missing class, and
    // where in the z-order a replacing box goes.
    static t_symbol *const creationOnly[] = {gensym("#P"), gensym("realclass"), gensym("orderbefore"),
                                             gensym("orderfront"), nullptr};
    t_dictionary *kept = tessel::object::dictionaryNewCopyUntil(d, interned<"#jbox_readkeys_end">(), creationOnly);
    if (!kept) return dictionary_new();
    t_symbol *sReplaced = interned<"replaced_args">();
    // Nearly every box has none: only one that has an entry of the name
    // looks further and deletes it.
    if (!KeyFilter(kept).hasentry(sReplaced)) return kept;
    t_object *replaced = nullptr;
    if (dictionary_getdictionary(kept, sReplaced, &replaced) == KERNEL_ERR_NONE && replaced) {
        auto *r = reinterpret_cast<t_dictionary *>(replaced);
        t_atom_long n = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(r, &n, &keys) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < n; ++i) {
                t_atom_long ac = 0;
                t_atom *av = nullptr;
                if (dictionary_getatoms_ext(r, keys[i], 1, &ac, &av) != KERNEL_ERR_NONE) continue;
                storeAtoms(kept, keys[i], ac, av);
            }
            dictionary_freekeys(r, n, keys);
        }
    }
    dictionary_deleteentry(kept, sReplaced);
    return kept;
}

void readFlag(const KeyFilter &keys, t_symbol *key, uint8_t *field) {
    t_atom_long v = 0;
    if (keys.getlong(key, &v) == KERNEL_ERR_NONE) *field = v ? 1 : 0;
}

void readText(const KeyFilter &keys, t_symbol *key, char **field) {
    t_symbol *s = nullptr;
    if (keys.getsym(key, &s) != KERNEL_ERR_NONE || !s || !*s->s_name) return;
    size_t n = std::strlen(s->s_name) + 1;
    if ((*field = sysmem_newptr(n))) std::memcpy(*field, s->s_name, n);
}

// The flag bytes a box takes from the flag word its class passes.
void applyFlagWord(t_jbox *b, int32_t flags) {
    b->b_drawfirstin = (flags & JBOX_DRAWFIRSTIN) ? 1 : 0;
    b->b_hasborder = (flags & JBOX_NOBORDER) ? 0 : 1;
    b->b_drawinlast = (flags & JBOX_DRAWINLAST) ? 1 : 0;
    b->b_nogrow = (flags & JBOX_NOGROW) ? 1 : 0;
    b->b_growy = (flags & JBOX_GROWY) ? 1 : 0;
    b->b_growboth = (flags & JBOX_GROWBOTH) ? 1 : 0;
    b->b_ignoreclick = (flags & JBOX_IGNORECLICK) ? 1 : 0;
    b->b_canhilite = (flags & JBOX_CANHILITE) ? 1 : 0;
    b->b_background = (flags & JBOX_BACKGROUND) ? 1 : 0;
    b->b_mousedragdelta = (flags & JBOX_MOUSEDRAGDELTA) ? 1 : 0;
    b->b_drawiolocked = (flags & JBOX_DRAWIOLOCKED) ? 1 : 0;
    b->b_backgroundlayer = (flags & JBOX_BACKGROUNDLAYER) ? 1 : 0;
}

// The box's text storage: the atoms of its own text (keptText), or a
// count of 0 when it has none or they cannot be stored. Made once with the
// atoms rather than empty and then replaced.
void makeTextAtoms(t_jbox *b, const char *text) {
    if (text && *text) {
        t_atombuf *buf = nullptr;
        // atombuf_text only reads the text.
        char *chars = const_cast<char *>(text);
        if (atombuf_text(&buf, &chars, t_atom_long(std::strlen(text))) == KERNEL_ERR_NONE && buf) {
            b->b_textatoms = buf;
            return;
        }
    }
    b->b_textatoms = atombuf_new(0, nullptr);
}

// A copy of the text a box's stored atoms were read from, for its text
// field, made after the box's attributes: the kept dictionary may change
// in between, and looking its text up again took the field two searches of
// it. A longer text is looked up again.
class ReadText {
public:
    void keep(const char *text) {
        const size_t n = text ? std::strlen(text) : sizeof text_;
        if (n >= sizeof text_) return;
        std::memcpy(text_, text, n + 1);
        held_ = true;
    }
    const char *get() const { return held_ ? text_ : nullptr; }

private:
    char text_[64];
    bool held_ = false;
};

t_symbol *textFieldClassName() {
    static t_symbol *const s = gensym("textfield");
    return s;
}

t_symbol *noboxName() {
    static t_symbol *const s = gensym("nobox");
    return s;
}

// The text colour the box was read with, set on the box (its field, or the
// colour an owed field takes, follows).
void setTextColourRead(t_jbox *b, t_dictionary *d) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (d && dictionary_getatoms(d, interned<"textcolor">(), &ac, &av) == KERNEL_ERR_NONE && ac >= 4)
        object_attr_setvalueof(&b->b_ob, interned<"textcolor">(), ac, av);
}

// The field itself, owned by the box; null when its class is not there.
t_object *newTextFieldOf(t_jbox *b) {
    if (!class_getifloaded(noboxName(), textFieldClassName())) return nullptr;
    // The class takes its arguments as atoms: the box goes as one object atom.
    t_atom owner;
    atom_setobj(&owner, b);
    b->b_textfield = static_cast<t_object *>(object_new_typed(noboxName(), textFieldClassName(), 1, &owner));
    return b->b_textfield;
}

// A text box's text field, made when the text field class is there; it
// shows the stored atoms (given the text they were read from, when kept),
// else the text the box was made with.
void makeTextField(t_jbox *b, t_dictionary *d, const char *read) {
    if (!newTextFieldOf(b)) return;
    t_atom_long just = 0;
    // The filter read after the field's making, whose registration may have
    // told someone.
    if (KeyFilter(d).getlong(interned<"textjustification">(), &just) == KERNEL_ERR_NONE)
        jbox_settextjustification(&b->b_ob, just);
    else
        jbox_settextjustification(&b->b_ob, b->b_textjustification);
    if (b->b_textatoms) showStoredAtoms(b, read ? read : keptText(b));
    else if (const char *text = keptText(b); text && *text) object_method(b->b_textfield, interned<"settext">(), text);
    setTextColourRead(b, d);
}

// Whether the box may owe its field instead of making it: an object box a
// file holds. What its field takes it can take later: the box's
// justification and text as they are then, the text colour the box holds
// for it, the object box's editing flags and its patcher's margins (a
// patcher's new margins reach every field), and "ready" once the box is.
bool mayOweTextField(t_jbox *b, t_dictionary *d) {
    return d && tessel::files::patcherLoadState().patcherFileDepth > 0 &&
           isObjectBoxClass(tessel::object::classOf(&b->b_ob)) && owedTextColourSlotOf(&b->b_ob) &&
           class_getifloaded(noboxName(), textFieldClassName());
}

// The field owed: the box asks to be drawn as showing its text in a new
// field would have asked, and its text colour is set as it would be.
void oweTextField(t_jbox *b, t_dictionary *d) {
    b->b_state |= kTextFieldOwed;
    *owedTextColourSlotOf(&b->b_ob) = OwedTextColour{};
    if (b->b_textatoms && b->b_useimagebuffer) jbox_redraw(b);
    setTextColourRead(b, d);
}

t_symbol *frozenTextKey() {
    static t_symbol *const s = gensym("frozen_text");
    return s;
}

// "#N" in the stored text takes the patcher's arguments; the text as
// written stays in the box's "frozen_text", for writing back. The text is
// the box's keptText.
void replacePoundArguments(t_jbox *b, t_jpatcher *p, const char *text) {
    auto *buf = static_cast<t_atombuf *>(b->b_textatoms);
    if (!buf || buf->a_argc == 0 || !text || !std::strchr(text, '#')) return;
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    if (!object_attr_get(&p->ob, interned<"arguments">()) ||
        object_attr_getvalueof(&p->ob, interned<"arguments">(), &argc, &argv) != KERNEL_ERR_NONE || argc <= 0 || !argv) {
        sysmem_freeptr(argv);
        return;
    }
    const bool replaced = atombuf_replacepoundargs(buf, argc, argv) != 0;
    sysmem_freeptr(argv);
    if (!replaced) return;
    t_string *written = string_new(text);
    if (!written) return;
    t_atom a;
    atom_setobj(&a, written);
    if (object_addattr_atoms(&b->b_ob, frozenTextKey()->s_name, gensym("object"), 0, 1, &a) != KERNEL_ERR_NONE) {
        object_free(written);
        return;
    }
    t_atom one;
    atom_setlong(&one, 1);
    object_attr_addattr_atoms(&b->b_ob, frozenTextKey()->s_name, "invisible", gensym("long"), 0, 1, &one);
}

bool registeredInBoxNamespace(t_jbox *b) {
    static t_symbol *const unregistered[] = {gensym("newobj"), gensym("message"), gensym("comment")};
    t_symbol *name = object_classname(&b->b_ob);
    for (t_symbol *s : unregistered)
        if (name == s) return false;
    return true;
}

} // namespace

// The string "frozen_text" holds, taken out of the attribute.
void freeFrozenText(t_jbox *b) {
    if (!object_attr_get(&b->b_ob, frozenTextKey())) return;
    auto *s = static_cast<t_object *>(object_attr_getobj(&b->b_ob, frozenTextKey()));
    if (!s || !isLiveObject(s)) return;
    t_atom none;
    atom_setobj(&none, nullptr);
    object_attr_setvalueof(&b->b_ob, frozenTextKey(), 1, &none);
    object_free(s);
}

t_jbox *asBox(void *x) {
    if (!x || !isLiveObject(x)) return nullptr;
    t_class *c = tessel::object::classOf(static_cast<t_object *>(x));
    if (!c) return nullptr;
    // Asked at nearly every box and cord call (160,000 times a load of
    // 5,000 boxes): the answers for the two classes asked about last are
    // kept while no class's extras change. Two, because a load asks in
    // turn about its boxes and about the objects they hold.
    struct LastClass {
        t_class *c = nullptr;
        uint64_t generation = 0;
        bool box = false;
    };
    thread_local LastClass last[2];
    const uint64_t generation = tessel::object::classExtrasGeneration();
    if (c != last[0].c || generation != last[0].generation) {
        if (c == last[1].c && generation == last[1].generation) std::swap(last[0], last[1]);
        else {
            last[1] = last[0];
            last[0] = LastClass{c, generation, class_extra_lookup(c, layoutKey()) != nullptr};
        }
    }
    return last[0].box ? static_cast<t_jbox *>(x) : nullptr;
}

t_dictionary *keptKeys(t_jbox *b) {
    if (!b) return nullptr;
    if (t_dictionary **slot = keptSlotOf(b)) return *slot;
    void *kept = nullptr;
    if (object_obex_lookup(&b->b_ob, keptKey(), &kept) != KERNEL_ERR_NONE) return nullptr;
    return static_cast<t_dictionary *>(kept);
}

const char *keptText(t_jbox *b) {
    t_dictionary *d = keptKeys(b);
    if (!d) return nullptr;
    static t_symbol *const sText = gensym("text");
    const char *text = nullptr;
    if (dictionary_entryisstring(d, sText) && dictionary_getstring(d, sText, &text) == KERNEL_ERR_NONE) return text;
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, sText, &s) == KERNEL_ERR_NONE && s) return s->s_name;
    // A text that begins with a dollar sign is read as one dollar atom.
    t_atom one;
    if (dictionary_getatom(d, sText, &one) == KERNEL_ERR_NONE && one.a_type == ATOMTYPE_DOLLSYM && one.a_w.w_sym) {
        std::string joined = std::string("$") + one.a_w.w_sym->s_name;
        dictionary_deleteentry(d, sText);
        dictionary_appendstring(d, sText, joined.c_str());
        if (dictionary_getstring(d, sText, &text) == KERNEL_ERR_NONE) return text;
        return nullptr;
    }
    // A text read as several atoms is kept as its text.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, sText, &ac, &av) == KERNEL_ERR_NONE && ac > 1 && av) {
        char *joined = nullptr;
        t_atom_long size = 0;
        if (atom_gettext(ac, av, &size, &joined, 0) == KERNEL_ERR_NONE && joined) {
            dictionary_deleteentry(d, sText);
            dictionary_appendstring(d, sText, joined);
            sysmem_freeptr(joined);
            if (dictionary_getstring(d, sText, &text) == KERNEL_ERR_NONE) return text;
        }
        return nullptr;
    }
    t_object *field = nullptr;
    if (dictionary_getdictionary(d, interned<"textfield">(), &field) == KERNEL_ERR_NONE && field &&
        dictionary_getsym(reinterpret_cast<t_dictionary *>(field), sText, &s) == KERNEL_ERR_NONE && s)
        return s->s_name;
    return nullptr;
}

t_object *boxTextField(t_jbox *b) {
    if (!b || b->b_textfield || !textFieldOwed(b)) return b ? b->b_textfield : nullptr;
    b->b_state &= uint8_t(~kTextFieldOwed);
    if (!newTextFieldOf(b)) return nullptr;
    // As the box made it, but for the redraw it asked for then.
    jbox_settextjustification(&b->b_ob, b->b_textjustification);
    if (b->b_textatoms) showStoredAtoms(b, keptText(b), false);
    else if (const char *text = keptText(b); text && *text) object_method(b->b_textfield, interned<"settext">(), text);
    if (const OwedTextColour *colour = owedTextColourSlotOf(&b->b_ob); colour && colour->given)
        setTextFieldColour(b->b_textfield, colour->rgba);
    if (isObjectBoxClass(tessel::object::classOf(&b->b_ob))) finishObjectBoxTextField(b);
    if (b->b_state & JBOX_STATE_READY) object_attr_setlong(b->b_textfield, interned<"ready">(), 1);
    return b->b_textfield;
}

void tellPatcher(t_jbox *b, t_symbol *what) {
    if (b && b->b_patcher && what) jpatcher_boxnotify(b->b_patcher, &b->b_ob, what);
}

} // namespace tessel::box

using namespace tessel::box;

t_max_err jbox_new(t_jbox *b, int32_t flags, t_atom_long argc, t_atom *argv) {
    if (!b) return KERNEL_ERR_INVALID_PTR;
    t_symbol *sNewest = interned<"g_tessel_newest">();
    void *newest = sNewest->s_thing;
    // The box part starts zeroed; the object layer owns the header and the
    // extension pointer before it.
    std::memset(reinterpret_cast<char *>(b) + offsetof(t_jbox, b_patcher), 0,
                sizeof(t_jbox) - offsetof(t_jbox, b_patcher));
    t_dictionary *d = object_dictionaryarg(argc, argv);
    t_object *patcher = nullptr;
    if (d) dictionary_getobject(d, interned<"#P">(), &patcher);
    if (!asPatcher(patcher)) patcher = tessel::object::patcherBeingBuilt();
    t_jpatcher *p = asPatcher(patcher);
    if (!p) {
        // Everything below needs the patcher (its font, its hidden state,
        // its box list): the class frees the box.
        object_error(&b->b_ob, "no patcher in box dictionary constructor");
        return KERNEL_ERR_GENERIC;
    }
    object_obex_storeflags(b, interned<"#B">(), b, COLLFLAG_REF);

    t_symbol *empty = interned<"">();
    b->b_patcher = &p->ob;
    b->b_hidden = p->createhidden ? 1 : 0;
    b->b_varname = empty;
    b->b_id = empty;
    b->b_prototypename = empty;
    applyFlagWord(b, flags);
    // Every styleable attribute starts inherited; the box's constructor
    // applies its style and saved values after this.
    tessel::patcher::object_style_setup(&b->b_ob);
    if (object_attr_get(&b->b_ob, interned<"nextfocus">())) b->b_canhilite = 1;
    b->b_opaque = 0;
    b->b_useimagebuffer = 1;
    b->b_color = t_jrgba{1, 1, 1, 1};
    b->b_fontname = p->fontname ? p->fontname : interned<"Arial">();
    b->b_fontsize = double(float(p->fontsize));
    b->b_fontface = uint8_t(p->fontface >= 0 && p->fontface <= 3 ? p->fontface : 0);
    b->b_textjustification = uint8_t(p->textjustification <= 2 ? p->textjustification : 0);
    // With a dictionary the text storage is made with its text, below.
    const bool textStorage = (flags & JBOX_TEXTSTORAGE) != 0;
    if (textStorage && !d) b->b_textatoms = atombuf_new(0, nullptr);
    ReadText textRead;
    b->b_state = JBOX_STATE_UNVALIDATED;

    // The second step ahead of the id's lookup below (the one who asked for
    // the box may have taken the first): the newest symbol of its bucket.
    if (d) tessel::object::dictionaryPrefetchSymbolOf(d, interned<"id">(), true);
    if (t_dictionary *kept = keepKeys(d)) {
        if (t_dictionary **slot = keptSlotOf(b)) {
            if (*slot) object_free(*slot);
            *slot = kept;
        } else if (object_obex_storeflags(b, keptKey(), kept, COLLFLAG_NONE) != KERNEL_ERR_NONE) {
            object_free(kept);
        }
    }
    t_symbol *id = nullptr;
    // The patcher's arguments, for "#N" in the dictionary's values.
    t_atom_long argn = 0;
    t_atom *args = nullptr;
    if (d && object_attr_get(&p->ob, interned<"arguments">()) &&
        object_attr_getvalueof(&p->ob, interned<"arguments">(), &argn, &args) != KERNEL_ERR_NONE)
        argn = 0;
    if (d) {
        // The id's cell in the patcher's index is asked for now, so that it
        // has come in by the time the id is checked below. Without patcher
        // arguments nothing between here and there reads the id's entry
        // (their replacement may), so taking it as a symbol now changes
        // nothing.
        if (argn <= 0 && dictionary_getsym(d, interned<"id">(), &id) == KERNEL_ERR_NONE)
            tessel::patcher::idIndexPrefetch(p, id);
        t_symbol *cls = nullptr;
        if (dictionary_getsym(d, interned<"tesselclass">(), &cls) == KERNEL_ERR_NONE && cls == interned<"newobj">())
            b->b_madeasnewobj = 1;
        // Looked up once for both: the kept text stays put while they run.
        const char *text = keptText(b);
        if (textStorage) {
            makeTextAtoms(b, text);
            textRead.keep(text);
        }
        replacePoundArguments(b, p, text);
        if (argn > 0) replaceDictionaryArguments(b, d, argn, args);
        // Nothing below stores into the dictionary: its filter, read once,
        // answers for the keys it lacks.
        const KeyFilter keys(d);
        auto getRect = [&](t_symbol *key, t_rect *out) {
            return keys.mayHold(key) ? dictionary_gettrect(d, key, out) : KeyFilter::kAbsent;
        };
        auto getPoint = [&](t_symbol *key, t_pt *out) {
            return keys.mayHold(key) ? dictionary_gettpt(d, key, out) : KeyFilter::kAbsent;
        };
        t_rect r{};
        t_pt pt{};
        if (getRect(interned<"patching_rect">(), &r) == KERNEL_ERR_NONE ||
            getRect(interned<"rect">(), &r) == KERNEL_ERR_NONE)
            b->b_patching_rect = r;
        if (getPoint(interned<"patching_position">(), &pt) == KERNEL_ERR_NONE) {
            b->b_patching_rect.x = pt.x;
            b->b_patching_rect.y = pt.y;
        }
        readFlag(keys, interned<"presentation">(), &b->b_presentation);
        if (getRect(interned<"presentation_rect">(), &r) == KERNEL_ERR_NONE && r.width > 0 && r.height > 0)
            b->b_presentation_rect = r;
        else if (b->b_presentation)
            b->b_presentation_rect = b->b_patching_rect;
        if (getPoint(interned<"presentation_position">(), &pt) == KERNEL_ERR_NONE) {
            b->b_presentation_rect.x = pt.x;
            b->b_presentation_rect.y = pt.y;
        }
        readText(keys, interned<"hint">(), &b->b_hint);
        readFlag(keys, interned<"hidden">(), &b->b_hidden);
        t_symbol *s = nullptr;
        if (keys.getsym(interned<"fontname">(), &s) == KERNEL_ERR_NONE && s) b->b_fontname = s;
        // The font and colour take their setters' rules (a face by name, a
        // size raised to the smallest or converted from the oldest form, a
        // colour by table entry); the fields are written here, since the
        // setters' further work waits for a text field and a ready box.
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        t_atom_long face = 0;
        if (keys.getatoms(interned<"fontface">(), &ac, &av) == KERNEL_ERR_NONE && ac > 0 && av &&
            boxFontFaceFromAtom(av, &face))
            b->b_fontface = uint8_t(face >= 0 && face <= 3 ? face : 0);
        double size = 0;
        if (keys.getfloat(interned<"fontsize">(), &size) == KERNEL_ERR_NONE) b->b_fontsize = boxFontSizeByRule(b, size);
        // The box's colour stays as it is without the key.
        if (keys.getatoms(interned<"color">(), &ac, &av) == KERNEL_ERR_NONE) boxColorFromAtoms(ac, av, &b->b_color);
        // Without patcher arguments the id was taken above, and nothing
        // since has changed its entry.
        if (argn > 0) dictionary_getsym(d, interned<"id">(), &id);
        readFlag(keys, interned<"background">(), &b->b_background);
        readFlag(keys, interned<"ignoreclick">(), &b->b_ignoreclick);
        readText(keys, interned<"annotation">(), &b->b_annotation);
        readFlag(keys, interned<"hinttrack">(), &b->b_hinttrack);
        if (keys.getsym(interned<"prototypename">(), &s) == KERNEL_ERR_NONE && s) b->b_prototypename = s;
        t_atom_long just = 0;
        if (keys.getlong(interned<"textjustification">(), &just) == KERNEL_ERR_NONE)
            b->b_textjustification = uint8_t(just >= 0 && just <= 2 ? just : 0);
        addBoxTextInfo(b, d);
    }

    if (id && id != empty && !jpatcher_getboxbyid(&p->ob, id)) {
        b->b_id = id;
    } else {
        b->b_id = jpatcher_makeboxid(&p->ob);
        if (id && id != empty && p->idmap) dictionary_appendsym(p->idmap, id, b->b_id);
    }
    // A new box stands behind every other one, unless it takes the place of
    // one ("orderbefore": the box it goes behind) or asks for the front.
    t_symbol *before = nullptr;
    t_object *behind = nullptr;
    t_atom_long front = 0;
    // Read again: a new id's entry in the patcher's id map may have been heard.
    const KeyFilter orderKeys(d);
    if (orderKeys.getsym(interned<"orderbefore">(), &before) == KERNEL_ERR_NONE && before)
        behind = jpatcher_getboxbyid(&p->ob, before);
    orderKeys.getlong(interned<"orderfront">(), &front);
    // The patcher's box list runs back to front.
    bool listed = tessel::box::insertNewBox(p->boxes, b, behind, front != 0);
    // A box its patcher does not list would never be freed with it: the
    // class frees it now.
    if (!listed) {
        sysmem_freeptr(args);
        return KERNEL_ERR_GENERIC;
    }
    tessel::patcher::idIndexAdd(p, b->b_id, reinterpret_cast<t_object *>(b));
    t_symbol *varname = nullptr;
    if (orderKeys.getsym(interned<"varname">(), &varname) == KERNEL_ERR_NONE && varname && varname != empty)
        object_attr_setsym(&b->b_ob, interned<"varname">(), varname);
    readAttributeState(b, d, argn, args);
    cacheViewHostAttributes(b, d);
    sysmem_freeptr(args);

    if ((flags & JBOX_TEXTFIELD) && mayOweTextField(b, d)) oweTextField(b, d);
    else if (flags & JBOX_TEXTFIELD) makeTextField(b, d, textRead.get());
    // The box's style, then the saved values read above that differ from
    // what the style gives are its own. A constructor that applies its
    // dictionary's attributes asks for the style again first, to the same
    // end.
    if (d) tessel::patcher::style_setfromdictionary(&b->b_ob, d);
    sNewest->s_thing = newest;
    // A box made from its dictionary also hears its own notifications: its
    // attribute changes reach jbox_notify (and a class's own handler, such
    // as the embedded patcher box's reload on a new "name").
    if (registeredInBoxNamespace(b)) {
        if (tessel::object::classOf(&b->b_ob)->flags & CLASS_FLAG_NEWDICTIONARY)
            object_attach_byptr_register(b, b, interned<"box">());
        else
            object_register(interned<"box">(), symbol_unique(), b);
    }
    return KERNEL_ERR_NONE;
}

void jbox_ready(t_jbox *b) {
    if (!b) return;
    applyPendingAttributeState(b);
    finishViewHostRecord(b);
    tessel::box::updateContainer(b);
    if (b->b_textfield) object_attr_setlong(b->b_textfield, interned<"ready">(), 1);
    if (b->b_patcher) jpatcher_boxnotify(b->b_patcher, &b->b_ob, tessel::patcher::ui.newobject);
    interned<"g_tessel_newest_box">()->s_thing = b;
    b->b_state |= JBOX_STATE_READY;
}

void jbox_free(t_jbox *b) {
    if (!b) return;
    if (t_jpatcher *p = asPatcher(b->b_patcher)) {
        jpatcher_boxnotify(&p->ob, &b->b_ob, tessel::patcher::ui.free);
        // The older form's messages ("noclick") act on the box made last.
        if (p->lastbox == &b->b_ob) p->lastbox = nullptr;
        if (!p->freeingcontents && p->boxes) linklist_chuckobject(p->boxes, b);
        // Also while the patcher frees its contents: a box found by id is
        // never one that has gone.
        tessel::patcher::idIndexRemove(p, b->b_id, &b->b_ob);
    }
    if (interned<"g_tessel_newest_box">()->s_thing == b) interned<"g_tessel_newest_box">()->s_thing = nullptr;
    dropPendingAttributeState(b);
    dropViewHostRecord(b);
    freeFrozenText(b);
    if (t_dictionary **slot = keptSlotOf(b)) {
        if (t_dictionary *kept = *slot) {
            *slot = nullptr;
            object_free(kept);
        }
    } else if (t_dictionary *kept = keptKeys(b)) {
        object_obex_chuck(&b->b_ob, keptKey());
        object_free(kept);
    }
    if (b->b_textfield && isLiveObject(b->b_textfield)) object_free(b->b_textfield);
    b->b_textfield = nullptr;
    atombuf_free(static_cast<t_atombuf *>(b->b_textatoms));
    sysmem_freeptr(b->b_textmetrics);
    sysmem_freeptr(b->b_hint);
    sysmem_freeptr(b->b_annotation);
    b->b_textatoms = nullptr;
    b->b_textmetrics = nullptr;
    b->b_hint = b->b_annotation = nullptr;
}
