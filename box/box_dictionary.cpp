// A box's entry in the patcher dictionary. A box writes back every key it
// was made with, in the order it read them (so a file read and written is
// the same file, keys the box does not know included), with the current
// value of each key it keeps itself and of each class attribute (which the
// class's rule may now leave out, at its default say); a key it gained
// since, or a new box's keys, follow in the box layer's own order.
//
// A new box writes "tesselclass" first and the class's own "jsave" keys last;
// class attributes are written by the class's rule (frozen ones with their
// freeze values, saved ones unless at their defaults) at the place of the key
// they were read with; a stand-in for a missing class, and a value whose "#N"
// was never replaced, write what they read.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "box/box_internal.h"
#include "kernel/char_class.h"
#include "kernel/outlet.h"
#include "kernel/prefetch.h"
#include "kernel/symbol.h"
#include "kernel/symbol_set.h"
#include "object/attribute.h"
#include "object/class_record.h"
#include "object/dictionary_record.h"
#include "object/liveness.h"
#include "object/obex.h"
#include "patcher/patcher_attributes.h"
#include "patcher/style.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/styles.h"

using tessel::kernel::interned;

namespace tessel::box {

namespace {

// Copies one entry, nested values cloned so each dictionary owns its own.
void copyEntry(t_dictionary *from, t_symbol *key, t_dictionary *to) {
    t_object *o = nullptr;
    if (dictionary_entryisdictionary(from, key) && dictionary_getdictionary(from, key, &o) == KERNEL_ERR_NONE && o) {
        if (t_object *copy = object_clone(o)) dictionary_appenddictionary(to, key, copy);
        return;
    }
    if (dictionary_entryisatomarray(from, key) && dictionary_getatomarray(from, key, &o) == KERNEL_ERR_NONE && o) {
        if (t_atomarray *copy = atomarray_clone(reinterpret_cast<t_atomarray *>(o)))
            dictionary_appendatomarray(to, key, reinterpret_cast<t_object *>(copy));
        return;
    }
    if (dictionary_entryisstring(from, key)) {
        const char *text = nullptr;
        if (dictionary_getstring(from, key, &text) == KERNEL_ERR_NONE && text) dictionary_appendstring(to, key, text);
        return;
    }
    t_atom a;
    if (dictionary_getatom(from, key, &a) != KERNEL_ERR_NONE) return;
    if (a.a_type == ATOMTYPE_OBJ) {
        // An object that is not a dictionary, array or string cannot be
        // written and is not shared: it is left out.
        return;
    }
    dictionary_appendatom(to, key, &a);
}

bool hasText(const char *s) { return s && *s; }

// An object box holding the object its text made writes that object's
// state from the object; a failed one writes what it read.
bool savesHeldObjectState(t_jbox *b) {
    static t_symbol *const sNewobj = gensym("newobj");
    return !b->b_containerstate && object_classname(&b->b_ob) == sNewobj;
}

// Whether a box key that the box did not read is worth writing.
// object_attr_getsym of the box: the attribute the facts found (as
// object_attr_get finds it) asked directly; one the box has not, as before
// (an object box lends its held object's).
t_symbol *attributeSym(AttributeFacts &facts, t_symbol *name) {
    t_object *box = &facts.box()->b_ob;
    t_object *attr = facts.attribute(name);
    if (!attr) return object_attr_getsym(box, name);
    t_atom a;
    return tessel::object::attributeFirstValueOf(box, attr, name, &a) ? atom_getsym(&a) : nullptr;
}

// The rule that decides whether one of a box's own keys it did not read is
// worth writing.
enum class OwnKeyRule { Always, Varname, Prototypename, Hidden, Background, Ignoreclick, Presentation, Hint, Annotation, Style, Font };

bool worthWriting(AttributeFacts &facts, t_symbol *key, OwnKeyRule rule) {
    t_jbox *b = facts.box();
    switch (rule) {
    case OwnKeyRule::Always: return true;
    case OwnKeyRule::Varname: return b->b_varname && *b->b_varname->s_name;
    case OwnKeyRule::Prototypename: return b->b_prototypename && *b->b_prototypename->s_name;
    case OwnKeyRule::Hidden: return b->b_hidden;
    case OwnKeyRule::Background: return b->b_background;
    case OwnKeyRule::Ignoreclick: return b->b_ignoreclick;
    case OwnKeyRule::Presentation: return b->b_presentation;
    case OwnKeyRule::Hint: return hasText(b->b_hint);
    case OwnKeyRule::Annotation: return hasText(b->b_annotation);
    case OwnKeyRule::Style: {
        t_symbol *s = attributeSym(facts, key);
        return s && *s->s_name;
    }
    // A font the box holds of its own: one given after the box was made,
    // which no read key brings back.
    case OwnKeyRule::Font: {
        // attributeAtDefault's questions answer nothing but whether it is
        // at its default: its second, the styled font inherited (an object
        // box's usual answer), is asked first, of the box in hand.
        t_object *attr = facts.attribute(key);
        if (attr && tessel::patcher::style_attrisstyleable(attr) && object_attr_getinherited(&b->b_ob, key))
            return false;
        return attr && !attributeAtDefault(&b->b_ob, key, attr);
    }
    }
    return false;
}

// The attribute's value, or the value it was frozen to when it is frozen.
void appendAttribute(AttributeFacts &facts, t_symbol *name, t_dictionary *d, bool frozen) {
    t_object *box = &facts.box()->b_ob;
    if (frozen) tessel::object::dictionary_appendattribute_imp(d, name, name, box, true);
    else tessel::object::dictionaryAppendAttributeValue(d, name, name, box, facts.attribute(name));
}

void writeBoxKey(AttributeFacts &facts, t_symbol *key, t_dictionary *d) {
    static t_symbol *const sClass = gensym("tesselclass");
    t_jbox *b = facts.box();
    if (key == sClass) {
        dictionary_appendsym(d, key, boxClassName(b));
        return;
    }
    // A key the class has no attribute for is written as it was read.
    if (!facts.attribute(key)) {
        if (t_dictionary *kept = facts.kept()) copyEntry(kept, key, d);
        return;
    }
    // An attribute frozen (by the patcher's arguments, say) saves the value
    // it was frozen to.
    appendAttribute(facts, key, d, facts.frozen(key));
}

// A class attribute, by the class's rule: a frozen one always (with the
// value it was frozen to), a saved one unless it holds its default and the
// patcher does not imprint defaults, any other never. "valueof" has its own
// rule.
bool isClassAttribute(AttributeFacts &facts, t_symbol *name) {
    static t_symbol *const sValueof = gensym("valueof");
    return name != sValueof && class_attr_get(facts.boxClass(), name) && !facts.instanceAttr(name);
}

// The attributes marked to be saved with the box (the box's own copy of a
// class attribute keeps the mark) are saved unless at their default.
void writeClassAttribute(AttributeFacts &facts, t_symbol *name, t_dictionary *d, bool imprint) {
    const bool frozen = facts.frozen(name);
    if (frozen || (facts.saved(name) && (imprint || !facts.atDefault(name))))
        appendAttribute(facts, name, d, frozen);
}

// Whether the entry holds a "#N" patcher argument that was never replaced
// (the patcher was opened without arguments): the attribute then holds what
// the text made of it, and the text is what the box writes back.
bool isArgumentWord(const char *text) { return text[0] == '#' && tessel::kernel::isDigit(text[1]); }

bool holdsUnreplacedArgument(t_dictionary *kept, t_symbol *key) {
    // Looked at where it stands: reading the atoms made a symbol of each
    // string (an outlet type, say) at every save.
    if (const int passes = tessel::object::dictionaryEntryWordPasses(kept, key, isArgumentWord); passes >= 0)
        return passes != 0;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms_ext(kept, key, 1, &ac, &av) != KERNEL_ERR_NONE || !av) return false;
    bool found = false;
    for (t_atom_long i = 0; i < ac && !found; ++i) {
        const char *text = av[i].a_type == ATOMTYPE_SYM && av[i].a_w.w_sym ? av[i].a_w.w_sym->s_name : nullptr;
        found = text && text[0] == '#' && tessel::kernel::isDigit(text[1]);
    }
    // The atoms are the entry's own: nothing to free.
    return found;
}

// A class attribute the box was read with. A box that stands in for a
// missing class or a failed object writes what it read: its own attributes
// describe the stand-in, not the object the file holds.
void writeKeptClassAttribute(AttributeFacts &facts, t_dictionary *kept, t_symbol *key, t_dictionary *d, bool imprint) {
    if (facts.box()->b_containerstate || (!facts.frozen(key) && holdsUnreplacedArgument(kept, key)))
        copyEntry(kept, key, d);
    else
        writeClassAttribute(facts, key, d, imprint);
}

// "valueof": its current value, whenever it is marked to be saved, at its
// default too.
void writeValueof(AttributeFacts &facts, t_dictionary *d) {
    static t_symbol *const sValueof = gensym("valueof");
    t_jbox *b = facts.box();
    if (dictionary_hasentry(d, sValueof) || !facts.attribute(sValueof) || !facts.saved(sValueof)) return;
    tessel::object::dictionaryAppendAttributeValue(d, sValueof, sValueof, &b->b_ob, facts.attribute(sValueof));
}

// The box's text and the lines it takes, from the box as it is now; a
// one-line text writes no line count.
void writeTextKey(t_jbox *b, t_symbol *key, t_dictionary *d) {
    static t_symbol *const sText = gensym("text"), *const sLinecount = gensym("linecount");
    if (dictionary_hasentry(d, key)) return;
    if (key == sText) {
        std::string text;
        // Kept compact in a save's region, as its lists are; the string
        // object is made if a caller asks for one.
        t_max_err err = KERNEL_ERR_NONE;
        if (boxSavedText(b, &text) && !tessel::object::storeCompactString(d, key, text.c_str(), &err))
            dictionary_appendstring(d, key, text.c_str());
        return;
    }
    // A box out of the presentation has no presentation line count: its
    // text field is not asked for one.
    const bool presentation = key != sLinecount;
    const t_rect &r = b->b_presentation_rect;
    if (presentation && (r.width <= 0 || r.height <= 0)) return;
    const t_atom_long lines = boxSavedLineCount(b, presentation);
    if (lines > 1) dictionary_appendlong(d, key, lines);
}

// A box with neither stored text nor a text field has no text of its
// own (a class that keeps its text elsewhere, a stand-in): what it was read
// with is written back as it was.
bool keepsItsText(t_jbox *b) {
    return !b->b_containerstate && (b->b_textatoms || b->b_textfield || textFieldOwed(b));
}

bool isTextKey(t_symbol *key) {
    static t_symbol *const keys[] = {gensym("text"), gensym("linecount"), gensym("presentation_linecount")};
    for (t_symbol *k : keys)
        if (key == k) return true;
    return false;
}

// "jspainterfile", after every other common key, when it names a file.
void writeJspainterfile(AttributeFacts &facts, t_dictionary *d) {
    static t_symbol *const sKey = gensym("jspainterfile");
    if (dictionary_hasentry(d, sKey) || !facts.attribute(sKey)) return;
    t_symbol *file = attributeSym(facts, sKey);
    if (file && *file->s_name) dictionary_appendsym(d, sKey, file);
}

} // namespace

bool isHeldObjectStateKey(t_symbol *key) {
    static t_symbol *const keys[] = {gensym("saved_object_attributes"), gensym("frozen_object_attributes")};
    return key == keys[0] || key == keys[1];
}

const std::vector<t_symbol *> &boxKeyNames() {
    static const std::vector<t_symbol *> names = [] {
        std::vector<t_symbol *> v;
        for (const char *n : {"id", "tesselclass", "patching_rect", "presentation_rect", "varname", "hidden",
                              "background", "ignoreclick", "presentation", "hint", "annotation", "fontname",
                              "fontsize", "fontface", "color", "style", "prototypename"})
            v.push_back(gensym(n));
        return v;
    }();
    return names;
}

namespace {

// What a key is to a box's save, told by one look in one set of names,
// where the loops below asked up to five sets and lists in turn for every
// key of every box. Each name's tag is what those questions answer of it.
enum KeyKind : uint8_t { kStateKey = 1, kHeldStateKey = 2, kViewHostKey = 4, kOwnBoxKey = 8, kTextKey = 16 };

// Out of line: made once, it keeps its registers from the look itself.
[[gnu::noinline]] tessel::kernel::SymbolSet keyKinds() {
    tessel::kernel::SymbolSet set;
    std::vector<t_symbol *> names = boxKeyNames();
    for (const std::vector<t_symbol *> *more : {&attributeStateKeys(), &viewHostKeys()})
        names.insert(names.end(), more->begin(), more->end());
    for (const char *n : {"text", "linecount", "presentation_linecount", "saved_object_attributes",
                          "frozen_object_attributes"})
        names.push_back(gensym(n));
    for (t_symbol *n : names) {
        const int tag = (isAttributeStateKey(n) ? kStateKey : 0) | (isHeldObjectStateKey(n) ? kHeldStateKey : 0) |
                        (isViewHostKey(n) ? kViewHostKey : 0) | (isBoxKey(n) ? kOwnBoxKey : 0) |
                        (isTextKey(n) ? kTextKey : 0);
        if (tag) set.add(n, uint8_t(tag));
    }
    return set;
}

uint8_t keyKindOf(t_symbol *key) {
    static const tessel::kernel::SymbolSet kinds = keyKinds();
    return kinds.tagOf(key);
}

} // namespace

bool isBoxKey(t_symbol *key) {
    // Interned once: the writer asks for every key of every box.
    static const tessel::kernel::SymbolSet keys(boxKeyNames());
    return keys.contains(key);
}

namespace {

// An object box's record up to its kept keys: the box, its background
// colour, the dictionary's pointer.
constexpr size_t kBoxRecordBytes = sizeof(t_jbox) + sizeof(t_jrgba) + sizeof(void *);
// The kept keys' dictionary and the entries in its block: a box read from a
// file keeps eight or so.
constexpr size_t kKeptDictionaryBytes = 12 * tessel::kernel::kCacheLineBytes;

} // namespace

void prefetchBoxRecord(t_object *box) {
    tessel::kernel::prefetchBytes(box, kBoxRecordBytes);
}

void prefetchBoxSaveReads(t_object *box) {
    t_jbox *b = asBox(box);
    if (!b) return;
    tessel::object::obexPrefetch(box);
    tessel::kernel::prefetchBytes(b->b_textfield, 4 * tessel::kernel::kCacheLineBytes);
    tessel::kernel::prefetchBytes(b->b_textatoms, 2 * tessel::kernel::kCacheLineBytes);
    tessel::kernel::prefetchBytes(b->b_object, tessel::kernel::kCacheLineBytes);
    if (t_dictionary **kept = keptSlotOf(b); kept && *kept)
        tessel::kernel::prefetchBytes(*kept, kKeptDictionaryBytes);
}

void prefetchHeldObjectParts(t_object *box) {
    t_jbox *b = asBox(box);
    t_object *o = b ? b->b_object : nullptr;
    if (!o || !tessel::object::isLiveObject(o)) return;
    // Its first inlet holds its obex (its saved attributes are asked for),
    // and its outlets are counted.
    tessel::kernel::prefetchBytes(o->o_inlet, sizeof(InletHead));
    tessel::kernel::prefetchBytes(o->o_outlet, tessel::kernel::kCacheLineBytes);
    // The text field's "dontsave" is asked in its obex.
    if (b->b_textfield && tessel::object::isLiveObject(b->b_textfield)) tessel::object::obexPrefetch(b->b_textfield);
}

void prefetchHeldObjectObex(t_object *box) {
    t_jbox *b = asBox(box);
    t_object *o = b ? b->b_object : nullptr;
    if (!o || !tessel::object::isLiveObject(o)) return;
    tessel::object::obexPrefetch(o);
    // Its outlets are counted by walking them: the one after the first.
    if (tessel::object::classOf(o)->header_only) return;
    auto *first = static_cast<t_outlet *>(o->o_outlet);
    if (first && tessel::kernel::isOutlet(first)) tessel::kernel::prefetchBytes(first->next, sizeof(t_outlet));
}

t_symbol *boxClassName(t_jbox *b) {
    static t_symbol *const sRealclass = gensym("realclass");
    if (object_attr_get(&b->b_ob, sRealclass)) {
        t_symbol *real = object_attr_getsym(&b->b_ob, sRealclass);
        if (real && *real->s_name) return real;
    }
    return object_classname(&b->b_ob);
}

t_max_err boxAppendToDictionary(t_jbox *b, t_dictionary *d) {
    if (!b || !d) return KERNEL_ERR_GENERIC;
    // The class's own keys, current values first: they replace the values
    // it was read with, at their places.
    t_dictionary *own = nullptr;
    bool jsaved = false;
    static t_symbol *const sJsave = gensym("jsave");
    if (method jsave = zgetfn(&b->b_ob, sJsave)) {
        // In a whole save, the one the box before was given when it stayed
        // empty and nothing holds it (as new).
        own = tessel::object::saveDictionaryTake();
        jsaved = own != nullptr;
        reinterpret_cast<void *(*)(t_object *, t_dictionary *)>(jsave)(&b->b_ob, own);
        // Most held objects write nothing of their own: the keys below need
        // not ask an empty dictionary each.
        if (own && dictionary_getentrycount(own) == 0) {
            tessel::object::saveDictionaryGive(own);
            own = nullptr;
        }
    }
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    const bool imprint = b->b_patcher && tessel::patcher::patcherImprints(b->b_patcher);
    AttributeFacts facts(b);
    t_dictionary *kept = facts.kept();
    AttributeState state;
    collectAttributeState(facts, imprint, state);
    static t_symbol *const sValueof = gensym("valueof");
    static t_symbol *const sJspainterfile = gensym("jspainterfile");
    static t_symbol *const sSavedAttributeAttributes = gensym("saved_attribute_attributes");
    static t_symbol *const sPrototypename = gensym("prototypename");
    if (kept && dictionary_getkeys_ordered(kept, &n, &keys) == KERNEL_ERR_NONE) {
        for (t_atom_long i = 0; i < n; ++i) {
            const uint8_t kind = keyKindOf(keys[i]);
            if (kind & kStateKey) {
                // "valueof" comes before the attribute-attributes it owns.
                if (keys[i] == sSavedAttributeAttributes) writeValueof(facts, d);
                writeAttributeStateKey(state, keys[i], d);
                // The object a box holds saves its attribute-attributes under
                // the same key; a stand-in writes what it read.
                if (!dictionary_hasentry(d, keys[i]) && own && dictionary_hasentry(own, keys[i]))
                    copyEntry(own, keys[i], d);
                else if (!dictionary_hasentry(d, keys[i]) && b->b_containerstate)
                    copyEntry(kept, keys[i], d);
            }
            else if (own && dictionary_hasentry(own, keys[i])) copyEntry(own, keys[i], d);
            // State the held object no longer has is not written again.
            else if (jsaved && (kind & kHeldStateKey) && savesHeldObjectState(b)) continue;
            else if ((kind & kViewHostKey) && hasViewHostRecord(b)) appendViewHostAttribute(b, keys[i], d);
            else if (kind & kOwnBoxKey) writeBoxKey(facts, keys[i], d);
            else if ((kind & kTextKey) && keepsItsText(b)) writeTextKey(b, keys[i], d);
            else if (keys[i] == sValueof) writeValueof(facts, d);
            else if (keys[i] == sJspainterfile) writeJspainterfile(facts, d);
            else if (isClassAttribute(facts, keys[i])) writeKeptClassAttribute(facts, kept, keys[i], d, imprint);
            else copyEntry(kept, keys[i], d);
        }
        dictionary_freekeys(kept, n, keys);
    }
    // A box's keys in the order a new box writes them, the class name first,
    // each with its rule: the rules are told apart once, not by comparing
    // every key with each name at every box.
    struct OwnKey {
        t_symbol *key;
        OwnKeyRule rule;
    };
    static const std::vector<OwnKey> ownKeys = [] {
        using R = OwnKeyRule;
        const std::pair<const char *, R> keys[] = {
            {"tesselclass", R::Always},       {"hint", R::Hint},           {"annotation", R::Annotation},
            {"varname", R::Varname},          {"prototypename", R::Prototypename},
            {"presentation_rect", R::Presentation}, {"patching_rect", R::Always}, {"hidden", R::Hidden},
            {"id", R::Always},                {"background", R::Background}, {"ignoreclick", R::Ignoreclick},
            {"presentation", R::Presentation}, {"fontname", R::Font}, {"fontsize", R::Font},
            {"fontface", R::Font},            {"style", R::Style}};
        std::vector<OwnKey> v;
        for (const auto &[name, rule] : keys) v.push_back(OwnKey{gensym(name), rule});
        return v;
    }();
    for (const OwnKey &own : ownKeys) {
        t_symbol *const key = own.key;
        // Most of these keys are not worth writing, which needs no lookup in
        // the dictionary; "style" and the fonts ask their attributes, so only
        // for a key not written yet, as every key did.
        const bool write = own.rule == OwnKeyRule::Style || own.rule == OwnKeyRule::Font
                               ? !dictionary_hasentry(d, key) && worthWriting(facts, key, own.rule)
                               : worthWriting(facts, key, own.rule) && !dictionary_hasentry(d, key);
        if (write) writeBoxKey(facts, key, d);
        // The view-host attributes, then the text and its lines, come before
        // the class attributes.
        if (key == sPrototypename && viewHostAttributesWorthWriting(b)) appendViewHostAttributes(b, d);
        if (key == sPrototypename)
            for (t_symbol *k : {interned<"text">(), interned<"linecount">(), interned<"presentation_linecount">()})
                writeTextKey(b, k, d);
    }
    if (const std::vector<t_symbol *> *names = facts.namesThatMayCarryState()) {
        for (t_symbol *name : *names) {
            // The box's own attributes go into their own key.
            const uint8_t kind = keyKindOf(name);
            if ((kind & kOwnBoxKey) || dictionary_hasentry(d, name) || facts.instanceAttr(name) ||
                name == sValueof || name == sJspainterfile || ((kind & kViewHostKey) && hasViewHostRecord(b)))
                continue;
            writeClassAttribute(facts, name, d, imprint);
        }
    }
    static t_symbol *const stateKeys[] = {gensym("instance_attributes"), gensym("frozen_box_attributes"),
                                          gensym("saved_attribute_attributes")};
    for (t_symbol *key : stateKeys) {
        if (key == stateKeys[2]) writeValueof(facts, d);
        if (!dictionary_hasentry(d, key)) writeAttributeStateKey(state, key, d);
    }
    writeJspainterfile(facts, d);
    // The class's keys come after all common ones.
    if (own) {
        if (dictionary_getkeys_ordered(own, &n, &keys) == KERNEL_ERR_NONE) {
            for (t_atom_long i = 0; i < n; ++i)
                if (!dictionary_hasentry(d, keys[i])) copyEntry(own, keys[i], d);
            dictionary_freekeys(own, n, keys);
        }
        object_free(own);
    }
    return KERNEL_ERR_NONE;
}

} // namespace tessel::box
