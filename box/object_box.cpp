// The object box ("newobj", also "newex"): a text box that holds the object
// its text names, made in the patcher's class namespace. The held object
// knows its box ("#B") and its patcher ("#P"); the box shows the held
// object's inlets and outlets and owns it. A text whose first word names a
// box class makes a box of that class instead; "p" and "patcher" make a
// subpatcher; a text that makes nothing leaves a placeholder ("jbogus")
// and marks the box failed, its saved cords still attached. Entering new
// text replaces the box through its patcher, cords kept, except where the
// object can take the new text itself.
//
// The held object's state is written with the box under keys of its own
// ("saved_object_attributes", "frozen_object_attributes" and the object's
// "saved_attribute_attributes", box/box_attribute_state.cpp) and read back
// onto the object. The transform "Changed Attributes to Arguments"
// (editing/changed_attributes_transform.cpp) is declared through the
// patcher's upper services: the editing layer stands above this one.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>
#include <string>

#include "box/box_internal.h"
#include "box/box_key_filter.h"
#include "box/box_services.h"
#include "box/class_attr_meta.h"
#include "box/entered_text.h"
#include "box/box_view_services.h"
#include "files/patcher_load_state.h"
#include "kernel/binbuf.h"
#include "object/class_record.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "object/prototype.h"
#include "patcher/patcher_attributes.h"
#include "patcher/patcher_internal.h"
#include "kernel/symbol.h"
#include "patcher/upper_services.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/translation.h"
#include "tessel/app/userhistory.h"
#include "tessel/box/jboxview.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/nametable.h"
#include "tessel/graphics/colour.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/pattern.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/binbuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/conversions.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/styles.h"
#include "tessel/runtime/post.h"

using tessel::kernel::interned;
using tessel::object::isLiveObject;
using tessel::patcher::asPatcher;

namespace tessel::box {

namespace {

struct ObjectBox {
    t_jbox b;
    t_jrgba bgcolor;
    // The keys the box was made with (keptKeys), owned. Most boxes of a
    // patcher are object boxes: in their obex it took a table entry, its
    // list node and a slot list, and each save looked it up there.
    t_dictionary *kept;
    // Its text layout until asked for (deferredTextInfoSlotOf): here it
    // is written in lines the box just wrote, where a table by address
    // took a line of its own.
    DeferredTextInfo deferredText;
    // Its style inheritance table (inheritTableSlotOf), owned: in its obex
    // it made the table most object boxes never need.
    t_object *inheritab;
    // The text colour its field takes while the field is owed.
    OwedTextColour owedTextColour;
};

t_class *objectBoxClass = nullptr;
t_class *placeholderObjectClass = nullptr;

// Text field, colour, fixed width, justification and the view-hosting
// messages.
constexpr int32_t kObjectBoxClassFlags =
    JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FIXWIDTH | JBOX_TEXTJUSTIFICATION | JBOX_VIEWHOST;
// No border, text field and stored text, inlets drawn when locked, the
// background layer filled.
constexpr int32_t kObjectBoxNewFlags =
    JBOX_NOBORDER | JBOX_TEXTFIELD | JBOX_TEXTSTORAGE | JBOX_DRAWIOLOCKED | JBOX_BACKGROUNDLAYER;
// The text typed into a box is read up to this many bytes.
constexpr size_t kEnterTextLimit = 1024;
// Text margins of the text field: the vertical ones grow with "tallnewobj".
constexpr t_atom_long kMarginSide = 4, kMarginShort = 4, kMarginTall = 6;
// Completion lists hold at most this many names.
constexpr size_t kMostCompletions = 1024;

bool isSubpatcherWord(t_symbol *s) { return s == interned<"p">() || s == interned<"patcher">(); }

t_atombuf *textAtomsOf(t_jbox *b) { return static_cast<t_atombuf *>(b->b_textatoms); }

t_symbol *firstTextWord(t_jbox *b) {
    t_atombuf *atoms = textAtomsOf(b);
    if (!atoms || atoms->a_argc < 1 || atoms->a_argv[0].a_type != ATOMTYPE_SYM) return nullptr;
    return atoms->a_argv[0].a_w.w_sym;
}

bool hasSeparator(t_atombuf *atoms) {
    for (int32_t i = 0; atoms && i < atoms->a_argc; ++i)
        if (atoms->a_argv[i].a_type == ATOMTYPE_SEMI || atoms->a_argv[i].a_type == ATOMTYPE_COMMA) return true;
    return false;
}

// A registered class declared with jbox_initclass: a box of its own.
t_class *boxClassNamed(t_symbol *ns, t_symbol *name) {
    if (!name || isSubpatcherWord(name) || name == interned<"newobj">() || name == interned<"newex">()) return nullptr;
    t_class *c = class_getifloaded_casefree(ns, name);
    return c && isBoxClass(c) ? c : nullptr;
}

t_symbol *namespaceOf(t_jbox *b) {
    t_jpatcher *p = asPatcher(b->b_patcher);
    return p && p->classnamespace && *p->classnamespace->s_name ? p->classnamespace : interned<"box">();
}

// The patcher's arguments, for dollar and "#N" replacement.
void patcherArguments(t_jbox *b, t_atom_long *ac, t_atom **av) {
    *ac = 0;
    *av = nullptr;
    if (b->b_patcher && object_attr_get(b->b_patcher, interned<"arguments">()))
        object_attr_getvalueof(b->b_patcher, interned<"arguments">(), ac, av);
}

// Saved message lines ("save", "save2") read from a file go only to the
// box's own targets: the class maker ("#N"), the box ("#B"), its patcher
// ("#P") or the box's object. A line naming any other receiver is dropped:
// a file must not reach the application object or other bound names.
void evalSavedLines(t_jbox *b, t_atom_long ac, t_atom *av) {
    if (ac <= 0 || !av) return;
    t_atom_long argc = 0;
    t_atom *args = nullptr;
    patcherArguments(b, &argc, &args);
    t_symbol *sB = interned<"#B">(), *sP = interned<"#P">(), *sN = interned<"#N">();
    void *boundB = sB->s_thing, *boundP = sP->s_thing;
    sB->s_thing = b;
    sP->s_thing = b->b_patcher;
    t_atom_long start = 0;
    while (start < ac) {
        t_atom_long end = start;
        while (end < ac && av[end].a_type != ATOMTYPE_SEMI) ++end;
        if (end - start >= 2 && av[start].a_type == ATOMTYPE_SYM) {
            t_symbol *target = av[start].a_w.w_sym;
            void *receiver = target->s_thing;
            bool own = target == sN || target == sB || target == sP ||
                       (b->b_object && receiver == b->b_object);
            if (own && receiver && isLiveObject(receiver) && av[start + 1].a_type == ATOMTYPE_SYM) {
                std::vector<t_atom> line(av + start + 2, av + end);
                t_atombuf *buf = atombuf_new(t_atom_long(line.size()), line.data());
                if (buf) {
                    // Dollar arguments take the patcher's arguments.
                    atombuf_substargs(buf, argc, args, '$', 1);
                    t_object *made = static_cast<t_object *>(typedmess(static_cast<t_object *>(receiver),
                                                                       av[start + 1].a_w.w_sym,
                                                                       int16_t(buf->a_argc), buf->a_argv));
                    if (made && target == sN && isLiveObject(made)) interned<"g_tessel_newest">()->s_thing = made;
                    atombuf_free(buf);
                }
            }
        }
        start = end + 1;
    }
    sB->s_thing = boundB;
    sP->s_thing = boundP;
    sysmem_freeptr(args);
}

// Makes the held object from the text through the namespace's class
// factory, with the box current as "#B" so that the object learns which
// box holds it.
t_object *makeFromText(t_jbox *b, t_atombuf *atoms) {
    if (!atoms || atoms->a_argc < 1 || atoms->a_argv[0].a_type != ATOMTYPE_SYM) return nullptr;
    t_object *factory = jpatcher_getclassfactory(b->b_patcher);
    if (!factory) return nullptr;
    t_symbol *sB = interned<"#B">();
    void *previousBox = sB->s_thing;
    sB->s_thing = b;
    raiseOneShotBoxFlag();
    t_symbol *name = atoms->a_argv[0].a_w.w_sym;
    auto *made = static_cast<t_object *>(typedmess(factory, name, int16_t(atoms->a_argc - 1), atoms->a_argv + 1));
    takeOneShotBoxFlag();
    sB->s_thing = previousBox;
    return made && isLiveObject(made) ? made : nullptr;
}

t_object *makePlaceholder() {
    if (!placeholderObjectClass) return nullptr;
    return static_cast<t_object *>(object_alloc(placeholderObjectClass));
}

// A subpatcher from the box dictionary's "patcher" entry, or a new one.
t_object *makeSubpatcher(t_jbox *b, t_dictionary *d) {
    t_object *inner = nullptr;
    t_dictionary *pd = nullptr;
    bool made = false;
    if (d && dictionary_entryisdictionary(d, gensym("patcher")) &&
        dictionary_getdictionary(d, gensym("patcher"), &inner) == KERNEL_ERR_NONE && inner)
        pd = reinterpret_cast<t_dictionary *>(inner);
    if (pd) {
        // A saved subpatcher reads its "#N" arguments from its parent's.
        t_atom_long argc = 0;
        t_atom *args = nullptr;
        patcherArguments(b, &argc, &args);
        if (argc > 0) dictionary_appendatoms(pd, gensym("arguments"), argc, args);
        sysmem_freeptr(args);
        dictionary_appendlong(pd, gensym("vol"), 0);
    } else {
        // A subpatcher just typed opens unlocked in a window of its own,
        // made from the parent's template for new subpatchers.
        pd = dictionary_new();
        if (!pd) return nullptr;
        made = true;
        dictionary_appendlong(pd, gensym("visible"), 1);
        dictionary_appendlong(pd, gensym("locked"), 0);
        t_jpatcher *parent = asPatcher(b->b_patcher);
        if (parent && parent->subpatcher_template && *parent->subpatcher_template->s_name)
            dictionary_appendsym(pd, gensym("newobj_subpatcher_template"), parent->subpatcher_template);
        tessel::object::dictionarySetReadOnly(pd, true);
    }
    dictionary_appendobject_flags(pd, gensym("###box###"), &b->b_ob, COLLFLAG_REF);
    t_atom a;
    atom_setobj(&a, pd);
    t_symbol *sB = gensym("#B");
    void *previousBox = sB->s_thing;
    sB->s_thing = b;
    auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    sB->s_thing = previousBox;
    dictionary_deleteentry(pd, gensym("arguments"));
    dictionary_deleteentry(pd, gensym("###box###"));
    if (made) object_free(pd);
    return patcher && isLiveObject(patcher) ? patcher : nullptr;
}

// The box takes the object: it knows its box, and a patcher learns the box
// that shows it.
void adopt(t_jbox *b, t_object *held) {
    object_obex_storeflags(held, interned<"#B">(), b, COLLFLAG_REF);
    void *hasPatcher = nullptr;
    if (object_obex_lookup(held, interned<"#P">(), &hasPatcher) != KERNEL_ERR_NONE && b->b_patcher)
        object_obex_storeflags(held, interned<"#P">(), b->b_patcher, COLLFLAG_REF);
    t_symbol *sNewest = interned<"g_tessel_newest">();
    sNewest->s_thing = held;
    jbox_adoptnewobject(&b->b_ob);
    sNewest->s_thing = nullptr;
}

// The box dictionary of a box of the class the text names, to stand in
// place of this object box.
t_dictionary *redirectDictionary(t_jbox *b, t_dictionary *old, t_symbol *classname, t_atombuf *atoms) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, interned<"tesselclass">(), classname);
    if (atoms && atoms->a_argc > 1) attr_args_dictionary(d, int16_t(atoms->a_argc - 1), atoms->a_argv + 1);
    auto carryPosition = [&](const char *position, const char *rect) {
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(old, gensym(position), &ac, &av) != KERNEL_ERR_NONE || ac < 2)
            if (dictionary_getatoms(old, gensym(rect), &ac, &av) != KERNEL_ERR_NONE || ac < 2) return;
        dictionary_appendatoms(d, gensym(position), 2, av);
    };
    carryPosition("patching_position", "patching_rect");
    carryPosition("presentation_position", "presentation_rect");
    for (const char *key : {"id", "varname", "hidden", "orderfront", "orderbefore", "presentation"}) {
        t_atom a;
        if (dictionary_getatom(old, gensym(key), &a) == KERNEL_ERR_NONE) dictionary_appendatom(d, gensym(key), &a);
    }
    if (const char *text = keptText(b)) dictionary_appendstring(d, interned<"boxtext">(), text);
    return d;
}

// Makes the box from its dictionary (which it takes) in the patcher.
t_object *makeRedirected(t_object *patcher, t_dictionary *d) {
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, interned<"box">(), reinterpret_cast<t_object *>(d));
    t_atom a, rv;
    atom_setobj(&a, outer);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject_fromdictionary(patcher, interned<"newobject">(), 1, &a, &rv);
    object_free(outer);
    return rv.a_type == ATOMTYPE_OBJ ? static_cast<t_object *>(rv.a_w.w_obj) : nullptr;
}

// The box of the class the text names, made in this box's place; this box
// goes first, so that the new one takes its id.
t_object *redirect(ObjectBox *x, t_dictionary *d, t_class *boxClass) {
    t_jbox *b = &x->b;
    t_object *patcher = b->b_patcher;
    // The new box is given the keys this one heard, its class defaults
    // among them.
    tessel::object::mergeDeferredDefaults(d, objectBoxClass);
    t_dictionary *replacement = redirectDictionary(b, d, class_nameget(boxClass), textAtomsOf(b));
    object_free(x);
    if (!patcher) {
        object_warn(nullptr, "method %s called on invalid object", "newobject");
        object_free(replacement);
        return nullptr;
    }
    return makeRedirected(patcher, replacement);
}

void *objectBoxNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d) return nullptr;
    t_atom_long donewobj = 0, noeval = 0;
    // Most of the keys asked for here are absent from a box a file holds;
    // the dictionary's filter is read again after whatever may have stored
    // into it (the box's making, the held object's).
    const KeyFilter keys(d);
    keys.getlong(interned<"donewobj">(), &donewobj);
    keys.getlong(interned<"noeval">(), &noeval);
    auto *x = static_cast<ObjectBox *>(object_alloc(objectBoxClass));
    if (!x) return nullptr;
    t_jbox *b = &x->b;
    processLegacyDefaultsOfNewBox(&b->b_ob, d);
    if (jbox_new(b, kObjectBoxNewFlags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->bgcolor = t_jrgba{1, 1, 1, 1};
    t_symbol *sNewest = interned<"g_tessel_newest">();
    if (!donewobj) sNewest->s_thing = nullptr;
    t_atombuf *atoms = textAtomsOf(b);
    t_symbol *ns = namespaceOf(b);

    // A text naming a box class makes that box (not while a file is read:
    // the file says which boxes it holds).
    bool loading = tessel::files::patcherLoadState().patcherFileDepth > 0;
    if (!loading && !donewobj)
        if (t_class *boxClass = boxClassNamed(ns, firstTextWord(b))) return redirect(x, d, boxClass);

    t_object *held = nullptr;
    bool askedPlaceholder = false;
    if (!donewobj && ns == interned<"box">() && isSubpatcherWord(firstTextWord(b))) {
        held = makeSubpatcher(b, d);
    } else {
        t_atom_long sc = 0;
        t_atom *sv = nullptr;
        if (KeyFilter(d).getatoms(interned<"save">(), &sc, &sv) == KERNEL_ERR_NONE && sc > 0) {
            evalSavedLines(b, sc, sv);
            held = static_cast<t_object *>(sNewest->s_thing);
        } else if (donewobj) {
            held = static_cast<t_object *>(sNewest->s_thing);
        } else if (hasSeparator(atoms)) {
            object_error(&b->b_ob, "%s", symbol_tr(interned<"object box has comma or semicolon">())->s_name);
        } else if (!noeval && atoms && atoms->a_argc > 0) {
            held = makeFromText(b, atoms);
        } else {
            held = makePlaceholder();
            askedPlaceholder = true;
        }
    }
    if (held && !isLiveObject(held)) held = nullptr;
    // What the text made is a box of its own: not an object to hold. Its
    // class makes the box in this one's place, where the text names it.
    if (held && asBox(held)) {
        object_free(held);
        held = nullptr;
        sNewest->s_thing = nullptr;
        if (t_class *boxClass = boxClassNamed(ns, firstTextWord(b))) return redirect(x, d, boxClass);
    }
    if (!held) {
        held = makePlaceholder();
        if (!askedPlaceholder) b->b_containerstate = 1;
    }
    sNewest->s_thing = nullptr;
    if (held) adopt(b, held);
    if (askedPlaceholder) {
        jbox_appendinletpoint(&b->b_ob, 0);
        jbox_appendoutletpoint(&b->b_ob, 0);
    }
    t_atom_long sc = 0;
    t_atom *sv = nullptr;
    if (KeyFilter(d).getatoms(interned<"save2">(), &sc, &sv) == KERNEL_ERR_NONE && sc > 0) evalSavedLines(b, sc, sv);
    // The held object's saved state, or the box's own without an object.
    t_object *target = b->b_object ? b->b_object : &b->b_ob;
    t_object *saved = nullptr;
    if (KeyFilter(d).mayHold(interned<"saved_object_attributes">()) &&
        dictionary_entryisdictionary(d, interned<"saved_object_attributes">()) &&
        dictionary_getdictionary(d, interned<"saved_object_attributes">(), &saved) == KERNEL_ERR_NONE && saved)
        attr_dictionary_process(target, reinterpret_cast<t_dictionary *>(saved));
    restoreHeldObjectState(target, d);
    // A field still owed is given these when it is made.
    if (b->b_textfield) finishObjectBoxTextField(b);
    // A subpatcher takes its name and arguments from the text.
    if (b->b_object && object_classname(b->b_object) == interned<"jpatcher">() && isSubpatcherWord(firstTextWord(b)))
        typedmess(b->b_object, firstTextWord(b), int16_t(atoms->a_argc - 1), atoms->a_argv + 1);
    dictionary_getdefjrgba(d, interned<"bgcolor">(), &x->bgcolor, &x->bgcolor);
    jbox_ready(b);
    return x;
}

void objectBoxFree(ObjectBox *x) {
    t_object *held = x->b.b_object;
    jbox_free(&x->b);
    x->b.b_object = nullptr;
    if (x->inheritab) object_free(x->inheritab);
    x->inheritab = nullptr;
    if (held && held != &x->b.b_ob && isLiveObject(held)) object_free(held);
}

// --- entering text ---

bool textField(t_jbox *b, std::string *text) {
    t_object *field = boxTextField(b);
    if (!field) {
        object_error(&b->b_ob, "jnewobj_enter: no textfield!");
        return false;
    }
    method m = zgetfn(field, gensym("gettextptr"));
    char *ptr = nullptr;
    t_atom_long size = 0;
    if (m) reinterpret_cast<void (*)(t_object *, char **, t_atom_long *)>(m)(field, &ptr, &size);
    if (!ptr) {
        object_error(&b->b_ob, "jnewobj_enter: textPtr is NULL!");
        return false;
    }
    *text = std::string(ptr, strnlen(ptr, kEnterTextLimit - 1));
    return true;
}

std::string firstWord(const std::string &text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return {};
    size_t end = text.find_first_of(" \t\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void appendCurrent(t_jbox *b, t_dictionary *d, const char *attr, bool onlyWhenNotDefault) {
    t_symbol *name = gensym(attr);
    if (!object_attr_get(&b->b_ob, name)) return;
    if (onlyWhenNotDefault && jbox_isdefaultattribute(&b->b_ob, name)) return;
    dictionary_appendattribute(d, name, name, &b->b_ob);
}

// The object takes the new text itself: the same class that asks for it,
// or a subpatcher named again.
bool retypeInPlace(t_jbox *b, const std::string &text, const std::string &word) {
    if (!b->b_object) return false;
    t_class *c = object_class(b->b_object);
    t_symbol *newWord = gensym(word.substr(0, 511).c_str());
    bool sameClass = c && (c->flags & 0x80000) && class_nameget(c) == newWord;
    bool subpatcherAgain = isSubpatcherWord(firstTextWord(b)) && isSubpatcherWord(newWord);
    if (!sameClass && !subpatcherAgain) return false;
    // The text as first written is gone: the box saves the new one.
    freeFrozenText(b);
    std::string copy = text;
    char *ptr = sysmem_newptr(copy.size() + 1);
    if (!ptr) return false;
    std::memcpy(ptr, copy.c_str(), copy.size() + 1);
    auto *atoms = static_cast<t_atombuf *>(b->b_textatoms);
    if (atombuf_text(&atoms, &ptr, t_atom_long(copy.size())) == KERNEL_ERR_NONE) b->b_textatoms = atoms;
    sysmem_freeptr(ptr);
    if (t_dictionary *kept = keptKeys(b)) {
        dictionary_deleteentry(kept, gensym("text"));
        dictionary_appendstring(kept, gensym("text"), text.c_str());
    }
    atoms = static_cast<t_atombuf *>(b->b_textatoms);
    if (atoms && atoms->a_argc > 0 && atoms->a_argv[0].a_type == ATOMTYPE_SYM)
        typedmess(b->b_object, atoms->a_argv[0].a_w.w_sym, int16_t(atoms->a_argc - 1), atoms->a_argv + 1);
    return true;
}

void *objectBoxEnter(ObjectBox *x) {
    t_jbox *b = &x->b;
    std::string text;
    if (!textField(b, &text)) return nullptr;
    if (text.empty() && !b->b_object) return nullptr;
    const std::string word = firstWord(text);
    // The class names the user types are offered first when completing.
    if (!word.empty()) userhistory_add(gensym("newobj"), gensym(word.c_str()), gensym("object"), nullptr);
    // Told before the box may be replaced by one made from the text.
    tellEnteredText(b->b_patcher, text.c_str());
    if (retypeInPlace(b, text, word)) return nullptr;
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("tesselclass"), gensym("newobj"));
    if (!boxClassNamed(namespaceOf(b), gensym(word.c_str()))) {
        appendCurrent(b, d, "patching_rect", false);
        appendCurrent(b, d, "presentation_rect", false);
        dictionary_appendlong(d, gensym("linecount"), -1);
        dictionary_appendlong(d, gensym("presentation_linecount"), -1);
        for (const char *k : {"fontname", "fontsize", "fontface", "textjustification", "color", "bgcolor", "textcolor"})
            appendCurrent(b, d, k, true);
        for (const char *k : {"background", "hidden", "ignoreclick"}) appendCurrent(b, d, k, false);
        if (b->b_varname && *b->b_varname->s_name) dictionary_appendsym(d, gensym("varname"), b->b_varname);
        if (b->b_annotation && *b->b_annotation) dictionary_appendsym(d, gensym("annotation"), gensym(b->b_annotation));
        if (b->b_hint && *b->b_hint) dictionary_appendsym(d, gensym("hint"), gensym(b->b_hint));
        if (jbox_candisplayview(&b->b_ob) && viewHostAttributesWorthWriting(b)) appendViewHostAttributes(b, d);
    }
    dictionary_appendstring(d, gensym("text"), text.c_str());
    t_dictionary *boxEntry = dictionary_new();
    dictionary_appenddictionary(boxEntry, gensym("box"), reinterpret_cast<t_object *>(d));
    t_dictionary *patcherDict = dictionary_new();
    t_atom entry;
    atom_setobj(&entry, boxEntry);
    dictionary_appendatoms(patcherDict, gensym("boxes"), 1, &entry);
    jpatcher_appendappversion(patcherDict);
    if (t_object *patcher = b->b_patcher) {
        t_atom args[2];
        atom_setobj(args, patcherDict);
        atom_setobj(args + 1, b);
        typedmess(patcher, gensym("replace"), 2, args);
    }
    object_free(patcherDict);
    return nullptr;
}

// --- saving ---

void *objectBoxJsave(ObjectBox *x, t_dictionary *d) {
    t_jbox *b = &x->b;
    if (!d || !b->b_object || b->b_object == &b->b_ob) return nullptr;
    t_object *o = b->b_object;
    if (object_classname(o) == interned<"jpatcher">() && !isSubpatcherWord(firstTextWord(b))) return nullptr;
    for (t_symbol *selector : {interned<"save">(), interned<"save2">()}) {
        method m = zgetfn(o, selector);
        if (!m) continue;
        t_binbuf *bb = binbuf_new();
        if (!bb) continue;
        reinterpret_cast<void *(*)(t_object *, t_binbuf *)>(m)(o, bb);
        // The binbuf's atoms, read one by one.
        std::vector<t_atom> atoms;
        t_atom_long type = 0, value = 0;
        t_atom a;
        while (binbuf_getatom(bb, &type, &value, &a) == 0) atoms.push_back(a);
        if (!atoms.empty()) dictionary_appendatoms(d, selector, t_atom_long(atoms.size()), atoms.data());
        object_free(bb);
    }
    static t_symbol *const sAppend = gensym("appendtodictionary");
    if (method m = zgetfn(o, sAppend)) reinterpret_cast<void *(*)(t_object *, t_dictionary *)>(m)(o, d);
    const bool imprint = b->b_patcher && tessel::patcher::patcherImprints(b->b_patcher);
    appendHeldObjectState(o, d, imprint);
    return nullptr;
}

// --- messages ---

void *objectBoxColor(ObjectBox *x, t_atom_long index) {
    int16_t i = int16_t(index);
    t_jrgba c = boxColorEntry(i >= 0 && i <= 15 ? i : 0);
    t_atom av[4];
    for (int k = 0; k < 4; ++k) atom_setfloat(av + k, double(float((&c.red)[k])));
    object_attr_setvalueof(&x->b.b_ob, gensym("color"), 4, av);
    return nullptr;
}

void *objectBoxPostname(ObjectBox *x, t_symbol **out) {
    if (!out) return nullptr;
    t_jbox *b = &x->b;
    if (b->b_containerstate) {
        t_symbol *w = firstTextWord(b);
        *out = w ? w : gensym("");
    } else {
        *out = object_classname(b->b_object ? b->b_object : &b->b_ob);
    }
    return nullptr;
}

void *objectBoxMousedoubleclick(ObjectBox *x, t_object *, t_pt pt, t_atom_long modifiers) {
    t_object *o = x->b.b_object;
    if (!o || o == &x->b.b_ob) return nullptr;
    if (method m = zgetfn(o, gensym("dblclick"))) reinterpret_cast<void *(*)(t_object *)>(m)(o);
    else if (method m2 = zgetfn(o, gensym("mousedoubleclick")))
        reinterpret_cast<void *(*)(t_object *, t_pt, t_atom_long)>(m2)(o, pt, modifiers);
    return nullptr;
}

void *objectBoxUpdatetextmargins(ObjectBox *x, t_object *patcher) {
    t_jbox *b = &x->b;
    // A field still owed takes its patcher's margins when it is made.
    if (!b->b_textfield) return nullptr;
    t_jpatcher *p = asPatcher(patcher);
    t_atom_long t = p && p->tallnewobj ? kMarginTall : kMarginShort;
    t_atom av[4];
    atom_setlong(av, kMarginSide);
    atom_setlong(av + 1, t);
    atom_setlong(av + 2, kMarginSide);
    atom_setlong(av + 3, t);
    setTextFieldAttribute(b->b_textfield, interned<"textmargins">(), 4, av);
    return nullptr;
}

t_symbol *objectBoxGetdescription(ObjectBox *x) { return namespaceOf(&x->b); }

// --- painting ---

// The text field's top and bottom margins, less a pixel each where larger
// than the short margin: the bands stop just short of the text.
void bandHeights(t_jbox *b, double *top, double *bottom) {
    *top = *bottom = double(kMarginShort);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (t_object *field = boxTextField(b);
        field && object_attr_getvalueof(field, gensym("textmargins"), &ac, &av) == KERNEL_ERR_NONE && ac >= 4 && av) {
        *top = atom_getfloat(av + 1);
        *bottom = atom_getfloat(av + 3);
    }
    sysmem_freeptr(av);
    if (*top > double(kMarginShort)) *top -= 1;
    if (*bottom > double(kMarginShort)) *bottom -= 1;
}

// The whole box in its fill colour with a band of the border colour along
// the top and the bottom; the text field draws the text over it. A failed
// box takes the interface's failure colours instead.
void *objectBoxPaint(ObjectBox *x, t_object *view) {
    t_jbox *b = &x->b;
    t_jgraphics *g = viewDrawingContext(view);
    if (!g) return nullptr;
    t_rect r{};
    jbox_get_rect_for_view(&b->b_ob, view, &r);
    double top = 0, bottom = 0;
    bandHeights(b, &top, &bottom);
    // The bands through their attribute: a colour the box does not hold of
    // its own comes from its style, its patcher or the default style.
    t_jrgba fill = x->bgcolor, band = b->b_color;
    object_attr_getjrgba(&b->b_ob, interned<"color">(), &band);
    // A solid failure colour leaves the bands in the box's own colour.
    if (b->b_containerstate) jcolor_getcolor(gensym("object_bogus_color"), &fill, &band);
    auto fillRect = [g](const t_jrgba &c, double y, double w, double h) {
        jgraphics_new_path(g);
        jgraphics_rectangle(g, 0, y, w, h);
        jgraphics_set_source_jrgba(g, &c);
        jgraphics_fill(g);
    };
    fillRect(fill, 0, r.width, r.height);
    fillRect(band, 0, r.width, std::min(top, r.height));
    fillRect(band, std::max(0.0, r.height - bottom), r.width, std::min(bottom, r.height));
    return nullptr;
}

// --- questions of the editing tools ---

// The icon of the file kind a completion names.
// "getnametextandicon" (name, kind, out text, out icon): the kind's icon
// from the file-kind table, no text.
void *objectBoxGetnametextandicon(ObjectBox *, t_symbol *, t_symbol *kind, const char **text, t_jsurface **icon) {
    if (text) *text = nullptr;
    if (icon) *icon = kind ? filekind_nametoicon(kind) : nullptr;
    return nullptr;
}

// No argument or attribute lists are kept for classes; the class itself is
// the answer the caller checks for.
t_class *objectBoxGetargumentinfo(ObjectBox *x, t_symbol *name, t_atom_long *count, void **list) {
    if (count) *count = 0;
    if (list) *list = nullptr;
    return name ? class_getifloaded_casefree(namespaceOf(&x->b), name) : nullptr;
}

void *objectBoxGetattributeinfo(ObjectBox *, t_symbol *, t_atom_long *count, void **list) {
    if (count) *count = 0;
    if (list) *list = nullptr;
    return nullptr;
}

// Names dropped on the box go to its object: each as the argument of the
// given selector, or as a message of its own without one.
void *objectBoxDragNewobjMessage(ObjectBox *x, t_object *, t_linklist *items, void *, void *, t_symbol *selector) {
    t_jbox *b = &x->b;
    const t_atom_long n = items ? linklist_getsize(items) : 0;
    for (t_atom_long i = 0; i < n; ++i) {
        auto *item = static_cast<t_object *>(linklist_getindex(items, i));
        t_symbol *name = nullptr;
        if (item) object_method(item, gensym("getname"), &name);
        if (!name) continue;
        t_symbol *message = selector && *selector->s_name ? selector : name;
        if (!b->b_object || b->b_object == &b->b_ob) {
            object_warn(&b->b_ob, "method %s called on invalid object", message->s_name);
            continue;
        }
        if (message == name) {
            typedmess(b->b_object, name, 0, nullptr);
        } else {
            t_atom a;
            atom_setsym(&a, name);
            typedmess(b->b_object, message, 1, &a);
        }
    }
    return nullptr;
}

// The object's own context-menu items, passed on.
void *objectBoxObjectspecificEnumerate(ObjectBox *x, void *first, void *second) {
    t_object *o = x->b.b_object;
    if (o && o != &x->b.b_ob) object_method(o, gensym("objectspecific_enumerate"), first, second);
    return nullptr;
}

void *objectBoxObjectspecificItemchosen(ObjectBox *x, t_atom_long item) {
    t_object *o = x->b.b_object;
    if (o && o != &x->b.b_ob) object_method(o, gensym("objectspecific_itemchosen"), item);
    return nullptr;
}

void *objectBoxNothing(ObjectBox *) { return nullptr; }
t_atom_long objectBoxGetimage(ObjectBox *) { return 0; }
void *objectBoxSetimage(ObjectBox *, t_object *) { return nullptr; }

void *objectBoxAutocompletion(ObjectBox *x, void **out) {
    if (out) *out = x;
    return nullptr;
}

} // namespace

namespace {

// An object box, or an instance of a class made from it that is at least
// as large (it begins with the object box's record); else null.
ObjectBox *objectBoxRecordOf(const t_object *x) {
    t_class *own = x ? tessel::object::classOf(x) : nullptr;
    for (t_class *c = own; c && objectBoxClass; c = c->superclass)
        if (c == objectBoxClass)
            return uint64_t(own->instance_size) >= sizeof(ObjectBox)
                       ? reinterpret_cast<ObjectBox *>(const_cast<t_object *>(x))
                       : nullptr;
    return nullptr;
}

} // namespace

bool isObjectBoxClass(const t_class *c) { return c && c == objectBoxClass; }

void finishObjectBoxTextField(t_jbox *b) {
    if (!b->b_textfield) return;
    const FieldLong editing[] = {{interned<"editwhenunlocked">(), 1},
                                 {interned<"autofixwidth">(), 1},
                                 {interned<"editonclick">(), 0},
                                 {interned<"wantsreturn">(), 0}};
    setTextFieldLongs(b->b_textfield, editing, 4);
    object_method(&b->b_ob, interned<"updatetextmargins">(), b->b_patcher);
}

bool objectBoxDefaultsAreStartingValues() {
    if (!objectBoxClass) return false;
    t_dictionary *proto = dictionary_prototypefromclass(objectBoxClass);
    if (!proto) return true;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(proto, &n, &keys) != KERNEL_ERR_NONE) return false;
    static t_symbol *const sBgcolor = gensym("bgcolor"), *const sPresentationRect = gensym("presentation_rect"),
                           *const sPatchingRect = gensym("patching_rect");
    static t_symbol *const offFlags[] = {gensym("hidden"), gensym("background"), gensym("presentation"),
                                         gensym("ignoreclick")};
    bool starting = true;
    for (t_atom_long i = 0; i < n && starting; ++i) {
        t_symbol *key = keys[i];
        t_atom_long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(proto, key, &ac, &av) != KERNEL_ERR_NONE || !av) {
            starting = false;
            break;
        }
        auto allNumbers = [&] {
            for (t_atom_long j = 0; j < ac; ++j)
                if (av[j].a_type != ATOMTYPE_LONG && av[j].a_type != ATOMTYPE_FLOAT) return false;
            return true;
        };
        if (key == sPatchingRect) continue;
        if (key == sBgcolor) {
            starting = ac == 4 && allNumbers() && atom_getfloat(av) == 1 && atom_getfloat(av + 1) == 1 &&
                       atom_getfloat(av + 2) == 1 && atom_getfloat(av + 3) == 1;
        } else if (key == sPresentationRect) {
            starting = ac == 4 && allNumbers() && (atom_getfloat(av + 2) <= 0 || atom_getfloat(av + 3) <= 0);
        } else if (std::find(std::begin(offFlags), std::end(offFlags), key) != std::end(offFlags)) {
            starting = ac == 1 && allNumbers() && atom_getlong(av) == 0;
        } else {
            starting = false;
        }
    }
    dictionary_freekeys(proto, n, keys);
    return starting;
}

t_dictionary **keptSlotOf(t_jbox *b) {
    ObjectBox *x = b ? objectBoxRecordOf(&b->b_ob) : nullptr;
    return x ? &x->kept : nullptr;
}

t_object **inheritTableSlotOf(const t_object *box) {
    ObjectBox *x = objectBoxRecordOf(box);
    return x ? &x->inheritab : nullptr;
}

OwedTextColour *owedTextColourSlotOf(const t_object *box) {
    ObjectBox *x = objectBoxRecordOf(box);
    return x ? &x->owedTextColour : nullptr;
}

DeferredTextInfo *deferredTextInfoSlotOf(const t_object *box) {
    ObjectBox *x = objectBoxRecordOf(box);
    return x ? &x->deferredText : nullptr;
}

// What the caret is in: 0 the class name, 1 the arguments, 2 the
// attributes.
t_atom_long objectBoxTokenMode(const char *text, t_atom_long caret, t_atom_long *start) {
    if (!text) return 0;
    t_atom_long i = 0;
    while (text[i] == ' ' || text[i] == '\t') ++i;
    if (start) *start = i;
    const char *blank = std::strpbrk(text + i, " \t");
    if (!blank || blank - text > caret) return 0;
    // The words after the name, up to the caret.
    std::string rest(blank, size_t(std::max<t_atom_long>(0, caret - (blank - text))));
    size_t pos = 0;
    t_atom_long mode = 1;
    while (pos < rest.size()) {
        size_t word = rest.find_first_not_of(" \t", pos);
        if (word == std::string::npos) break;
        if (rest[word] == '@') mode = 2;
        pos = rest.find_first_of(" \t", word);
        if (pos == std::string::npos) break;
    }
    return mode;
}

// The text with its first word replaced by the name (leading blanks
// dropped); a new block the caller frees. The caret goes after the name.
char *objectBoxReplaceNameText(const char *name, const char *text, t_atom_long *length, t_atom_long *caret) {
    std::string n = name ? name : "", t = text ? text : "";
    size_t start = t.find_first_not_of(" \t");
    std::string result = n;
    if (start != std::string::npos) {
        size_t blank = t.find_first_of(" \t", start);
        if (blank != std::string::npos) result += t.substr(blank);
    }
    char *out = sysmem_newptr(result.size() + 1);
    if (out) std::memcpy(out, result.c_str(), result.size() + 1);
    if (length) *length = t_atom_long(n.size());
    if (caret) *caret = t_atom_long(n.size());
    return out;
}

namespace {

// "tokenmode" (text, caret, out text): the mode, and the text from its
// first non-blank character.
t_atom_long objectBoxTokenmodeMessage(ObjectBox *, const char *text, t_atom_long caret, const char **stripped) {
    t_atom_long start = 0;
    const t_atom_long mode = objectBoxTokenMode(text, caret, &start);
    if (stripped) *stripped = text ? text + start : nullptr;
    return mode;
}

// "replacenametext" (name, text, caret, out new text, out start, out end).
void *objectBoxReplacenametext(ObjectBox *, const char *name, const char *text, t_atom_long, char **out,
                               t_atom_long *start, t_atom_long *end) {
    if (out) *out = objectBoxReplaceNameText(name ? name : "", text, start, end);
    return nullptr;
}

// The names the user typed before that hold the pattern, each with its
// number in the history (higher is more recent); null when there is none.
// The caller frees the table.
t_hashtab *typedNamesTable(t_symbol *pattern) {
    t_atom_long n = 0;
    t_userhistory_entry *entries = nullptr;
    userhistory_getentries(gensym("newobj"), pattern, &n, &entries);
    t_hashtab *table = n > 0 ? hashtab_new(0) : nullptr;
    if (table) {
        hashtab_flags(table, COLLFLAG_DATA);
        for (t_atom_long i = 0; i < n; ++i)
            hashtab_store(table, entries[i].text, reinterpret_cast<t_object *>(intptr_t(entries[i].number)));
    }
    sysmem_freeptr(entries);
    return table;
}

// Whether a class name is offered for the typed word, by query type. The
// "box" namespace would answer from the object database; without one its
// registered classes stand in: 0 names beginning with the word, 1 names
// with the word after a ".", 2 names holding the word. Other namespaces:
// 0 beginning, 1 holding it elsewhere (for words of two characters or
// more), 2 nothing. Types 1 and 2 leave out the names of type 0.
bool offeredForQuery(const std::string &name, const std::string &word, t_atom_long type, bool boxNamespace) {
    const bool begins = name.compare(0, word.size(), word) == 0;
    if (type == 0) return begins;
    if (begins) return false;
    if (boxNamespace) return type == 1 ? name.find("." + word) != std::string::npos
                                       : type == 2 && name.find(word) != std::string::npos;
    return type == 1 && word.size() >= 2 && name.find(word) != std::string::npos;
}

// Box classes a user does not type: the object box itself and the stand-ins
// of boxes whose class is missing.
bool internalBoxClassName(t_symbol *s) {
    return s == interned<"newobj">() || s == interned<"newex">() || s == interned<"jbogus">() ||
           s == interned<"juibogus">();
}

// "autocompletion_query" (word, type, out count, out names, out kinds, out
// history): the sorted class names of the box's namespace with the kind
// "object", and, in the "box" namespace, the table of the names the user
// typed before holding the word, which the caller frees.
void *objectBoxCompletionQuery(ObjectBox *x, const char *word, t_atom_long type, t_atom_long *count,
                               t_symbol ***names, t_symbol ***kinds, void **table) {
    if (count) *count = 0;
    if (names) *names = nullptr;
    if (kinds) *kinds = nullptr;
    if (table) *table = nullptr;
    t_symbol *ns = namespaceOf(&x->b);
    const bool boxNamespace = ns == gensym("box");
    if (boxNamespace && table && word) *table = typedNamesTable(gensym(word));
    if (!word || !count || !names || !kinds) return nullptr;
    std::vector<t_symbol *> found;
    t_hashtab *classes = class_namespace_findorcreate(ns);
    int32_t n = 0;
    t_symbol **keys = nullptr;
    if (classes && hashtab_getkeys(classes, &n, &keys) == KERNEL_ERR_NONE) {
        const std::string w = word;
        for (int32_t i = 0; i < n; ++i)
            if (!internalBoxClassName(keys[i]) && offeredForQuery(keys[i]->s_name, w, type, boxNamespace))
                found.push_back(keys[i]);
        sysmem_freeptr(keys);
    }
    std::sort(found.begin(), found.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    if (found.size() > kMostCompletions) found.resize(kMostCompletions);
    if (found.empty()) return nullptr;
    *names = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * found.size()));
    *kinds = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * found.size()));
    if (!*names || !*kinds) {
        sysmem_freeptr(*names);
        sysmem_freeptr(*kinds);
        *names = *kinds = nullptr;
        return nullptr;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        (*names)[i] = found[i];
        (*kinds)[i] = gensym("object");
    }
    *count = t_atom_long(found.size());
    return nullptr;
}

// "jbogus": the object a failed object box holds; it takes every message
// and grows inlets and outlets as the box's cords need them.
struct PlaceholderObject {
    t_object ob;
    void *obex;
};

void *placeholderObjectIgnore(PlaceholderObject *) { return nullptr; }
void *placeholderObjectIgnoreAny(PlaceholderObject *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }

// "helpname" (text of 256 bytes): the first word typed into the box, or
// the second name the file name table gives that word; "jbogus" without a
// text.
void *placeholderObjectHelpname(PlaceholderObject *x, char *out) {
    if (!out) return nullptr;
    constexpr size_t kLimit = 256;
    std::snprintf(out, kLimit, "jbogus");
    void *found = nullptr;
    object_obex_lookup(&x->ob, gensym("#B"), &found);
    t_jbox *b = asBox(found);
    t_object *field = b ? boxTextField(b) : nullptr;
    if (!field) return nullptr;
    method m = zgetfn(field, gensym("gettextptr"));
    char *text = nullptr;
    t_atom_long size = 0;
    if (m) reinterpret_cast<void (*)(t_object *, char **, t_atom_long *)>(m)(field, &text, &size);
    if (!text || !*text) return nullptr;
    std::string word(text, std::min(std::strcspn(text, " "), kLimit - 1));
    char alias[kLimit] = {0};
    if (nametab_getalias(alias, gensym(word.c_str())) && *alias) word = alias;
    std::snprintf(out, kLimit, "%s", word.c_str());
    return nullptr;
}

void placeholderObjectInitClass() {
    if (placeholderObjectClass) return;
    t_class *c = class_new("jbogus", nullptr, nullptr, int32_t(sizeof(PlaceholderObject)), nullptr, 0);
    if (!c) return;
    class_obexoffset_set(c, int32_t(offsetof(PlaceholderObject, obex)));
    class_noinlet(&c);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectIgnore), "bang", 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectIgnoreAny), "int", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectIgnoreAny), "float", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectIgnoreAny), "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectIgnoreAny), "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, reinterpret_cast<method>(placeholderObjectHelpname), "helpname", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    placeholderObjectClass = c;
}

// The band colour ("color", also reachable as "bordercolor"), the fill
// ("bgcolor") and the text colour, with the values that boxes of older
// files take when they name none; the styled font.
void declareObjectBoxColours(t_class *c) {
    classAttrSymbol(c, "color", "label", symbol_tr(gensym("Border Color"))->s_name);
    classAttrSymbol(c, "color", "msgattrname", "bordercolor");
    classAttrSymbol(c, "color", "preview", "horizontal_lines");
    if (t_object *color = class_attr_get(c, gensym("color"))) {
        if (t_object *clone = object_clone(color)) {
            object_method(clone, gensym("setname"), gensym("bordercolor"));
            class_addattr(c, clone);
            classAttrSymbol(c, "bordercolor", "alias", "color");
            classAttrLong(c, "bordercolor", "save", 0);
            classAttrLong(c, "bordercolor", "nodefaultname", 1);
            classAttrLong(c, "bordercolor", "invisible", 1);
        }
    }
    classAttrSymbol(c, "textcolor", "preview", "text_letter");
    class_attr_addattr_parse(c, "textcolor", "legacydefault", gensym("float64"), 0, "0. 0. 0. 1.");
    classAttrLong(c, "jspainterfile", "invisible", 1);

    class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr,
                                           reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                           int32_t(offsetof(ObjectBox, bgcolor))));
    classAttrLong(c, "bgcolor", "paint", 1);
    classAttrSymbol(c, "bgcolor", "style", "rgba");
    classAttrSymbol(c, "bgcolor", "label", symbol_tr(gensym("Background Color"))->s_name);
    classAttrLong(c, "bgcolor", "save", 1);
    classAttrSymbol(c, "bgcolor", "preview", "rect_fill");
    classAttrSymbol(c, "bgcolor", "category", symbol_tr(gensym("Color"))->s_name);
    class_attr_addattr_parse(c, "bgcolor", "legacydefault", gensym("float64"), 0, "1. 1. 1. 1.");
    // A box starts white; only a colour of its own is written with it, so
    // files of boxes nobody coloured stay as they were.
    class_attr_addattr_parse(c, "bgcolor", "default", gensym("float64"), 0, "1. 1. 1. 1.");

    // The band colour comes from the box's style, its patcher or the
    // default style (as their accent colour) while the box has none of its
    // own; the text colour is the format palette's object text colour.
    class_attr_setstyle(c, "color");
    class_attr_stylemap(c, "color", "accentcolor");
    class_attr_stylemap(c, "textcolor", "textcolor_inverse");
    // The font is looked up as the colours are: the box's own, else its
    // style's, its patcher's or the default style's, so a style's font
    // reaches the box's text.
    for (const char *font : {"fontname", "fontsize", "fontface"}) class_attr_setstyle(c, font);

    // Which attributes have a value for older files, each under its own
    // name; the class keeps the table for its life.
    if (t_hashtab *legacy = hashtab_new(0)) {
        for (const char *name : {"textcolor", "bgcolor"})
            hashtab_storeflags(legacy, gensym(name), reinterpret_cast<t_object *>(gensym(name)), 2);
        if (class_extra_storeflags(c, gensym("legacydefaults"), reinterpret_cast<t_object *>(legacy), 2) !=
            KERNEL_ERR_NONE)
            object_free(legacy);
    }
}

} // namespace

void objectBoxInitClass() {
    if (objectBoxClass) return;
    placeholderObjectInitClass();
    t_class *c = class_new("newobj", reinterpret_cast<method>(objectBoxNew), reinterpret_cast<method>(objectBoxFree),
                           int32_t(sizeof(ObjectBox)), nullptr, ATOMTYPE_GIMME, 0);
    if (!c) return;
    jbox_initclass(c, kObjectBoxClassFlags);
    // The box is not the object: messages go to the object it holds.
    c->flags &= ~uint32_t(CLASS_FLAG_UIOBJECT);
    declareObjectBoxColours(c);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 0.");
    struct Entry {
        method fn;
        const char *name;
        int16_t type;
    } entries[] = {
        {reinterpret_cast<method>(objectBoxEnter), "enter", 0},
        {reinterpret_cast<method>(objectBoxEnter), "pupdate", 0},
        {reinterpret_cast<method>(objectBoxJsave), "jsave", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxColor), "color", ATOMTYPE_LONG},
        {reinterpret_cast<method>(objectBoxMousedoubleclick), "mousedoubleclick", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxPostname), "postname", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxAutocompletion), "autocompletion", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxCompletionQuery), "autocompletion_query", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxTokenmodeMessage), "tokenmode", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxReplacenametext), "replacenametext", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxGetdescription), "getdescription", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxUpdatetextmargins), "updatetextmargins", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxPaint), "paint", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxGetnametextandicon), "getnametextandicon", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxGetargumentinfo), "getargumentinfo", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxGetattributeinfo), "getattributeinfo", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxDragNewobjMessage), "drag_newobj_message", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxObjectspecificEnumerate), "objectspecific_enumerate", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxObjectspecificItemchosen), "objectspecific_itemchosen", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxNothing), "preset", 0},
        {reinterpret_cast<method>(objectBoxGetimage), "getimage", ATOMTYPE_CANT},
        {reinterpret_cast<method>(objectBoxSetimage), "setimage", ATOMTYPE_CANT},
    };
    for (const Entry &e : entries) class_addmethod(c, e.fn, e.name, e.type, 0);
    // Changed attributes can be written back into the box text.
    if (auto add = tessel::patcher::upperServices().addChangedAttributesTransform) add(c);
    class_register(gensym("box"), c);
    class_alias(c, gensym("newex"));
    objectBoxClass = c;
}

void objectBoxFromLegacyArgs(t_dictionary *d, t_symbol *word, t_atom_long argc, t_atom *argv) {
    if (!d || argc < 0 || (argc > 0 && !argv)) return;
    // "newobj" follows the lines that made its object; "newex" makes it.
    if (word == gensym("newobj")) dictionary_appendlong(d, gensym("donewobj"), 1);
    double v[3] = {0, 0, 100};
    for (int i = 0; i < 3 && i < argc; ++i) v[i] = atom_getfloat(argv + i);
    t_atom rect[4];
    for (int i = 0; i < 3; ++i) atom_setfloat(rect + i, double(float(v[i])));
    atom_setfloat(rect + 3, 0); // the height follows the text
    if (t_atomarray *a = atomarray_new(4, rect))
        if (dictionary_appendatomarray(d, gensym("patching_rect"), reinterpret_cast<t_object *>(a)) != KERNEL_ERR_NONE)
            object_free(a);
    // The packed font: its number above, its size below; a patcher with a
    // default font of its own gives that font instead.
    t_object *patcher = nullptr;
    dictionary_getobject(d, gensym("#P"), &patcher);
    const t_atom_long packed = argc > 3 ? atom_getlong(argv + 3) : 0;
    int16_t size = int16_t(packed & 0xFFFF);
    t_symbol *font = nullptr;
    jpatcher_getboxfont(patcher, int16_t(packed >> 16), &size, &font);
    if (font && *font->s_name) dictionary_appendsym(d, gensym("fontname"), font);
    dictionary_appendfloat(d, gensym("fontsize"), double(size));
    if (t_jpatcher *p = asPatcher(patcher)) dictionary_appendlong(d, gensym("linecount"), p->linecount);
    if (argc <= 4) return;
    // The text's separators, dollar arguments and escapes as the older form
    // wrote them.
    std::vector<t_atom> words(argv + 4, argv + argc);
    tessel::kernel::convertListSymbols(words.data(), t_atom_long(words.size()));
    char *text = nullptr;
    t_atom_long textsize = 0;
    if (atom_gettext(t_atom_long(words.size()), words.data(), &textsize, &text, 0) == KERNEL_ERR_NONE && text) {
        dictionary_appendstring(d, gensym("text"), text);
        sysmem_freeptr(text);
    }
}

} // namespace tessel::box
