// The style getter and setter. Reading a styleable attribute walks its
// chain: the object itself while the attribute is its own, then its style
// and that style's parents, its patcher (when the patcher's own value
// counts), the patcher's style and parents, and the default style. Writing
// stores the value through the attribute's own setter and makes it the
// object's own unless it is what the chain gives already. Also the "style"
// and "parentstyle" attributes of styled classes and their chain links.
//
// A walk holds the style value lock, so no style or fill it passes is freed
// under it, and keeps which link answered for the object and attribute, per
// thread, while neither the style generation nor the attribute state
// generation moves: a box painted again reads its link at once. A box that
// answers nothing itself goes on to its patcher, and what the chain answers
// from there is kept apart, per patcher, key and box class, under the same
// generations: a save asks that of every box in turn, more boxes than the
// answers per box have room for, and walks the patcher's chain once.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "box/box_internal.h"
#include "box/box_key_filter.h"
#include "graphics/style_value_lock.h"
#include "kernel/main_thread.h"
#include "kernel/symbol.h"
#include "object/attribute.h"
#include "object/patcher_place.h"
#include "patcher/style.h"
#include "patcher/style_kept.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/qelem.h"
#include "tessel/kernel/string_object.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/dictobj.h"
#include "tessel/object/notify.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/patchline.h"
#include "tessel/runtime/post.h"

using tessel::graphics::StyleValueGuard;
using tessel::kernel::interned;

namespace tessel::patcher {

namespace {

// A chain longer than this is a fault of its own making (a link that leads
// back to itself past the parent styles); the walk gives up there.
constexpr int kMostLinks = 256;
constexpr uint32_t kInherited = 1;

enum class Source : uint8_t { None, Style, Fill, Own };

// Which link answers an attribute of an object, and how.
struct Link {
    t_object *link;
    t_object *attr; // the link's attribute of the key (Own)
    t_symbol *key;
    Source source;
    t_max_err err; // the walk's result when no link answers
    // A style's value when it is plain atoms (no fill dictionary), as the
    // style gave it when the link was found.
    int32_t count;
    t_atom atoms[kKeptValueAtoms];
};


using ChainStep = t_max_err (*)(t_object *holder, t_object *reading, t_object **next);
using Getter = t_max_err (*)(t_object *, t_object *, t_atom_long *, t_atom **);
using Setter = t_max_err (*)(t_object *, t_object *, t_atom_long, t_atom *);

uint64_t lookupGeneration() { return styleGeneration() + object::attributeStateGeneration(); }
// The onward answers' generation: a change to one box's own table does not
// reach what the chain answers from its patcher on.
uint64_t onwardGeneration() { return styleChainGeneration() + object::attributeStateGeneration(); }

bool inherited(t_object *x, t_symbol *name) { return (object_attr_getinheritflags(x, name) & kInherited) != 0; }

t_symbol *stylemapOf(t_object *attr) {
    t_atom a;
    if (!style_attrmeta(attr, interned<"stylemap">(), &a) || a.a_type != ATOMTYPE_SYM) return nullptr;
    t_symbol *s = atom_getsym(&a);
    return s && *s->s_name ? s : nullptr;
}

// The accessor an attribute kept of its own ("get" or "set"), else the
// default of its class.
method keptAccessor(t_object *attr, t_symbol *which, t_symbol *fallback) {
    t_atom a;
    if (style_attrmeta(attr, which, &a) && a.a_type == ATOMTYPE_OBJ && a.a_w.w_obj)
        return reinterpret_cast<method>(a.a_w.w_obj);
    return reinterpret_cast<method>(object_method(attr, fallback));
}

// The style name a link names: a style's parent, an object's "style"
// attribute, or the "style" of the object an object box holds.
t_symbol *styleNameOf(t_object *cur) {
    if (isStyle(cur)) return reinterpret_cast<t_style *>(cur)->parentstyle;
    if (t_object *attr = object_attr_get(cur, interned<"style">())) {
        if (object::attributeAccessor(attr, true) == reinterpret_cast<method>(object_style_get))
            return object_style_name(cur);
        return object_attr_getsym(cur, interned<"style">());
    }
    if (isnewex(cur)) {
        t_object *held = jbox_get_object(cur);
        if (held && held != cur && object_attr_get(held, interned<"style">()))
            return object_attr_getsym(held, interned<"style">());
    }
    return nullptr;
}

// The value a style link gives, kept with the link when it is a few plain
// atoms (a fill dictionary handed out as its object is not kept). Asked for
// as a caller without storage asks, the style makes exactly what it holds.
// The reader decides whether a fill is handed out as its dictionary; null
// reads every fill so.
void keepPlainValue(Link *link, t_object *reader, t_symbol *className, t_object *attr) {
    t_atom_long ac = 0;
    t_atom *made = nullptr;
    if (style_getvalue(reinterpret_cast<t_style *>(link->link), link->key, object::attributeName(attr), className,
                       &ac, &made, reader) != KERNEL_ERR_NONE)
        return;
    if (ac > 0 && ac <= kKeptValueAtoms && made && !(ac == 1 && made[0].a_type == ATOMTYPE_OBJ)) {
        std::copy(made, made + ac, link->atoms);
        link->count = int32_t(ac);
    }
    sysmem_freeptr(made);
}

t_max_err patcherGetparent(t_object *, t_object *, t_object **next);
t_max_err boxGetparent(t_object *holder, t_object *, t_object **next);

// The walk from a link on (the object itself at step 0). With onward set,
// the links are those after a box that answers nothing itself, and
// *onward is cleared where the answer could differ for another box of
// the same class: a chain step that is not one of the two here (each
// ignores who asks), the box itself met again, a fill the box's own
// attribute may want as a colour, or a chain cut at its longest.
Link walkFrom(t_object *x, t_object *attr, t_symbol *name, t_symbol *key, t_object *start, int firstStep,
              bool *onward) {
    Link none{nullptr, nullptr, key, Source::None, KERNEL_ERR_GENERIC, 0, {}};
    t_object *cur = start, *holder = start;
    // Styles already passed: a parent chain that leads back ends there.
    t_style *seen[16];
    std::vector<t_style *> moreSeen;
    int seenCount = 0;
    auto wasSeen = [&](t_style *s) {
        return std::find(seen, seen + seenCount, s) != seen + seenCount ||
               std::find(moreSeen.begin(), moreSeen.end(), s) != moreSeen.end();
    };
    for (int steps = firstStep; steps < kMostLinks; ++steps) {
        if (onward && cur == x) *onward = false;
        t_object *attrK = cur == x && key == name ? attr : object_attr_get(cur, key);
        if (attrK && style_providesvalue(cur, x, key)) {
            if (isStyle(cur)) {
                Link found{cur, attrK, key, Source::Style, KERNEL_ERR_NONE, 0, {}};
                // A plain value reads the same whoever asks; a fill's
                // form depends on the asking box's own attribute.
                if (onward) keepPlainValue(&found, nullptr, object_classname(x), attr);
                if (found.count == 0) {
                    if (onward) *onward = false;
                    keepPlainValue(&found, x, object_classname(x), attr);
                }
                return found;
            }
            if (object_attr_getfill(cur, key)) return Link{cur, attrK, key, Source::Fill, KERNEL_ERR_NONE, 0, {}};
            return Link{cur, attrK, key, Source::Own, KERNEL_ERR_NONE, 0, {}};
        }
        if (t_symbol *styleName = styleNameOf(cur); styleName && *styleName->s_name) {
            t_style *s = style_findbyname(cur, styleName);
            if (s && !wasSeen(s)) {
                if (seenCount < int(std::size(seen))) seen[seenCount++] = s;
                else moreSeen.push_back(s);
                cur = &s->ob;
                continue;
            }
        }
        auto step = reinterpret_cast<ChainStep>(zgetfn(holder, interned<"style_getparent">()));
        if (!step) return none;
        if (onward && step != patcherGetparent && step != boxGetparent) *onward = false;
        t_object *next = nullptr;
        const t_max_err err = step(holder, x, &next);
        if (err != KERNEL_ERR_NONE) {
            none.err = err;
            return none;
        }
        if (!next) return none;
        cur = holder = next;
    }
    if (onward) *onward = false;
    return none;
}

// The patcher a box's walk goes on to after its first link when the box
// answers nothing there, as far as the box alone decides it: the box names
// no style and its chain step is a box's. Null for any other object. None
// of it reads an inherited mark, so it holds for each attribute of the box.
t_object *onwardPatcherOfBox(t_object *x) {
    if (!box::asBox(x) || isStyle(x)) return nullptr;
    if (t_symbol *styleName = styleNameOf(x); styleName && *styleName->s_name) return nullptr;
    auto step = reinterpret_cast<ChainStep>(zgetfn(x, interned<"style_getparent">()));
    if (step != boxGetparent) return nullptr;
    t_object *next = nullptr;
    if (step(x, x, &next) != KERNEL_ERR_NONE) return nullptr;
    return next;
}

// The box's own value answers the key: the walk stops at its first link.
bool answersItself(t_object *x, t_object *attr, t_symbol *name, t_symbol *key) {
    t_object *attrK = key == name ? attr : object_attr_get(x, key);
    return attrK && style_providesvalue(x, x, key);
}

// Where the walk of a box that answers nothing itself goes on: from its
// patcher, for a key and an attribute name, asked by a box of a class. What
// the rest of the chain answers is the same for every such box. Kept apart
// from the answers per box, which a save's thousands of boxes push out of
// their slots, and on the main thread alone (saves and drawing ask there),
// in a table of the library's own: a thread block would add to the
// library's thread-local storage.
struct OnwardQuestion {
    const void *from;      // the patcher
    const void *key;       // the key looked up
    const void *name;      // the attribute's name
    const void *className; // the asking box's class name
    bool operator==(const OnwardQuestion &) const = default;
};
using OnwardSlot = kernel::KeptAnswers<OnwardQuestion, StyleAnswer>::Slot;
// Sets of a few slots, chosen by the whole question: a save asks the three
// font keys of one patcher for every box in turn, and two of them sharing a
// single slot pushed each other out at every box, walking the chain again
// each time. A question is kept in its set's first slot that answers nothing
// now, else in the slots in turn.
constexpr int kOnwardSetBits = 5;
constexpr int kOnwardWays = 4;
struct OnwardSet {
    OnwardSlot slots[kOnwardWays];
    uint8_t next = 0;
};
OnwardSet onwardSets[1 << kOnwardSetBits];

OnwardSet &onwardSetFor(const OnwardQuestion &q) {
    uint64_t h = 0;
    for (const void *part : {q.from, q.key, q.name, q.className})
        h = (h ^ (uint64_t(reinterpret_cast<uintptr_t>(part)) >> 4)) * 0x9E3779B97F4A7C15ull;
    return onwardSets[size_t(h >> (64 - kOnwardSetBits))];
}

const OnwardSlot *onwardAnswer(const OnwardSet &set, const OnwardQuestion &q, uint64_t g) {
    for (const OnwardSlot &slot : set.slots)
        if (slot.answers(q, g)) return &slot;
    return nullptr;
}

void keepOnward(OnwardSet &set, const OnwardQuestion &q, const StyleAnswer &a, uint64_t g) {
    for (OnwardSlot &slot : set.slots)
        if (slot.generation != g) {
            slot.keep(q, a, g);
            return;
        }
    set.slots[set.next].keep(q, a, g);
    set.next = uint8_t((set.next + 1) % kOnwardWays);
}

StyleAnswer answerOf(const Link &link) {
    StyleAnswer a{};
    a.object = link.link;
    a.attr = link.attr;
    a.symbol = link.key;
    a.code = int32_t(link.source);
    a.err = link.err;
    a.count = link.count;
    std::copy(link.atoms, link.atoms + link.count, a.atoms);
    return a;
}

Link linkOf(const StyleAnswer &a) {
    Link link{a.object, a.attr, a.symbol, Source(a.code), a.err, a.count, {}};
    std::copy(a.atoms, a.atoms + a.count, link.atoms);
    return link;
}

// boxPatcher, when given, is what onwardPatcherOfBox answered for x, asked
// once for all the attributes of a box a caller goes through.
Link walk(t_object *x, t_object *attr, t_object *const *boxPatcher = nullptr) {
    t_symbol *name = object::attributeName(attr);
    if (!name) return Link{nullptr, nullptr, nullptr, Source::None, KERNEL_ERR_GENERIC, 0, {}};
    t_symbol *key = name;
    if (inherited(x, name))
        if (t_symbol *mapped = stylemapOf(attr)) key = mapped;
    t_object *patcher = nullptr;
    if (kernel::onMainThread()) patcher = boxPatcher ? *boxPatcher : onwardPatcherOfBox(x);
    if (patcher && answersItself(x, attr, name, key)) patcher = nullptr;
    if (!patcher) return walkFrom(x, attr, name, key, x, 0, nullptr);
    const uint64_t g = onwardGeneration();
    const OnwardQuestion q{patcher, key, name, object_classname(x)};
    OnwardSet &set = onwardSetFor(q);
    if (const OnwardSlot *kept = onwardAnswer(set, q, g)) return linkOf(kept->answer);
    bool onward = true;
    Link link = walkFrom(x, attr, name, key, patcher, 1, &onward);
    if (onward && onwardGeneration() == g) keepOnward(set, q, answerOf(link), g);
    return link;
}

// The link that answers, found again only when something changed.
Link linkFor(t_object *x, t_object *attr) {
    const uint64_t g = lookupGeneration();
    StyleKept::Slot *slot = StyleKept::slotFor(x, attr);
    const StyleQuestion q{x, attr, StyleQuestionKind::Link};
    if (slot && slot->answers(q, g)) return linkOf(slot->answer);
    Link link = walk(x, attr);
    if (slot && lookupGeneration() == g) slot->keep(q, answerOf(link), g);
    return link;
}

void deferredSet(t_object *x, t_symbol *name, int16_t argc, t_atom *argv) {
    if (t_object *attr = object_attr_get(x, name)) object_style_setvalue(x, attr, argc, argv);
}

// The first atom as a style name: a symbol, a string object's text, or the
// empty symbol.
t_symbol *styleNameFrom(t_atom_long ac, t_atom *av) {
    if (ac < 1 || !av) return interned<"">();
    if (av->a_type == ATOMTYPE_SYM && av->a_w.w_sym) return av->a_w.w_sym;
    if (av->a_type == ATOMTYPE_OBJ && av->a_w.w_obj && object_classname(av->a_w.w_obj) == interned<"string">())
        if (const char *text = string_getptr(reinterpret_cast<t_string *>(av->a_w.w_obj))) return gensym(text);
    return interned<"">();
}

// The keys a box being made was read with; null for any other object.
t_dictionary *savedKeysOfNewBox(t_object *x) {
    t_jbox *b = box::asBox(x);
    return b && !(b->b_state & JBOX_STATE_READY) ? box::keptKeys(b) : nullptr;
}

// A value a box being made takes from its class's defaults (its dictionary
// did not hold the attribute): not one of its own, so the attribute stays
// inherited.
bool classDefaultOfNewBox(t_object *x, t_symbol *name) {
    t_dictionary *saved = savedKeysOfNewBox(x);
    return saved && !dictionary_hasentry(saved, name);
}

t_max_err outSymbol(t_atom_long *ac, t_atom **av, t_symbol *s) {
    t_atom_long n = 0;
    t_max_err err = object::attrGetterOut(1, ac, av, &n);
    if (err == KERNEL_ERR_NONE && n > 0) atom_setsym(*av, s ? s : interned<"">());
    return err;
}

// --- the chain links of styled classes ---

t_max_err patcherGetparent(t_object *, t_object *, t_object **next) {
    if (next) *next = style_default() ? &style_default()->ob : nullptr;
    return KERNEL_ERR_NONE;
}

t_max_err boxGetparent(t_object *holder, t_object *, t_object **next) {
    // A box knows its patcher in its record; any other object in its obex.
    t_jbox *b = box::asBox(holder);
    t_object *patcher = b ? b->b_patcher : object::obexPatcher(holder);
    if (next) *next = patcher;
    return patcher ? KERNEL_ERR_NONE : KERNEL_ERR_GENERIC;
}

void *objectAttrlookup(t_object *x, t_symbol *name) {
    if (!object_attr_get(x, name)) return nullptr;
    if (!inherited(x, name)) return x;
    t_symbol *style = object_style_name(x);
    t_style *s = style ? style_findbyname(x, style) : nullptr;
    return s ? &s->ob : nullptr;
}

} // namespace

long style_providesvalue(t_object *link, t_object *x, t_symbol *key) {
    if (!isStyle(link)) return inherited(link, key) ? 0 : 1;
    auto *s = reinterpret_cast<t_style *>(link);
    if (s == style_default()) return 1;
    if (inherited(link, key)) return 0;
    t_object *valueDict = nullptr;
    if (!s->values || dictionary_getdictionary(s->values, key, &valueDict) != KERNEL_ERR_NONE || !valueDict) return 0;
    if (!s->multi) return 1;
    return x && dictionary_hasentry(reinterpret_cast<t_dictionary *>(valueDict), object_classname(x)) ? 1 : 0;
}

namespace {

// The value the link gives, read as the chain's answer for X; under the
// style value lock.
t_max_err valueOfLink(t_object *x, t_object *attr, const Link &link, t_atom_long *ac, t_atom **av) {
    t_max_err err = link.err;
    switch (link.source) {
    case Source::Style:
        if (link.count > 0) {
            t_atom_long n = 0;
            err = object::attrGetterOut(link.count, ac, av, &n);
            if (err == KERNEL_ERR_NONE) std::copy(link.atoms, link.atoms + n, *av);
            break;
        }
        err = style_getvalue(reinterpret_cast<t_style *>(link.link), link.key, object::attributeName(attr),
                             object_classname(x), ac, av, x);
        break;
    case Source::Fill: err = object_style_getfillvalue(link.link, link.key, ac, av); break;
    case Source::Own: err = object_attr_callgetter(link.link, link.attr, ac, av); break;
    case Source::None: break;
    }
    if (err != KERNEL_ERR_NONE) *ac = 0;
    return err;
}

bool keptAnswers(const KeptStyleLink &k, t_object *x, t_object *attr, uint64_t g) {
    return k.generation == g && k.object == x && k.attr == attr;
}

Link linkOfKept(const KeptStyleLink &k) {
    Link link{k.link, k.linkAttr, k.key, Source(k.source), k.err, k.count, {}};
    if (k.count == 1) link.atoms[0] = k.value;
    return link;
}

void keepLink(KeptStyleLink *k, t_object *x, t_object *attr, const Link &link, uint64_t g) {
    *k = KeptStyleLink{x, attr, g, link.link, link.attr, link.key, {}, int32_t(link.source), link.count, link.err};
    if (link.count == 1) k->value = link.atoms[0];
}

} // namespace

t_max_err style_attr_get(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    if (!x || !attr || !ac || !av) return KERNEL_ERR_INVALID_PTR;
    StyleValueGuard hold;
    return valueOfLink(x, attr, linkFor(x, attr), ac, av);
}

t_max_err style_attr_get_kept(t_object *x, t_object *attr, KeptStyleLink *kept, t_atom_long *ac, t_atom **av) {
    if (!kept || !kernel::onMainThread()) return style_attr_get(x, attr, ac, av);
    if (!x || !attr || !ac || !av) return KERNEL_ERR_INVALID_PTR;
    StyleValueGuard hold;
    const uint64_t g = lookupGeneration();
    if (keptAnswers(*kept, x, attr, g)) return valueOfLink(x, attr, linkOfKept(*kept), ac, av);
    const Link link = linkFor(x, attr);
    // A value of more atoms is asked again: the record keeps one.
    if (link.count <= 1 && lookupGeneration() == g) keepLink(kept, x, attr, link, g);
    else kept->generation = 0;
    return valueOfLink(x, attr, link, ac, av);
}

bool style_keptplainvalue(const KeptStyleLink &kept, t_object *x, t_object *attr, t_atom *out) {
    // The kept atom is the record's own copy, and the record is touched on
    // the main thread only: nothing of a style's is read here. A style's
    // value of one atom is what valueOfLink copies out, whatever the walk's
    // result was.
    if (!x || !attr || !out || !kernel::onMainThread()) return false;
    if (!keptAnswers(kept, x, attr, lookupGeneration()) || Source(kept.source) != Source::Style || kept.count != 1)
        return false;
    *out = kept.value;
    return true;
}

t_max_err object_style_getfillvalue(t_object *x, t_symbol *key, t_atom_long *ac, t_atom **av) {
    StyleValueGuard hold;
    t_dictionary *fill = style_ownfill(x, key);
    if (!fill) {
        cpost("no fill dictionary\n");
        return KERNEL_ERR_GENERIC;
    }
    t_atom_long n = 0;
    if (*ac == 4 && *av) {
        t_atom_long cc = 0;
        t_atom *cv = nullptr;
        double v[4] = {0, 0, 0, 1};
        if (dictionary_getatoms(fill, interned<"color">(), &cc, &cv) == KERNEL_ERR_NONE && cv)
            for (t_atom_long i = 0; i < cc && i < 4; ++i) v[i] = atom_getfloat(cv + i);
        for (int i = 0; i < 4; ++i) atom_setfloat(*av + i, v[i]);
        return KERNEL_ERR_NONE;
    }
    t_max_err err = object::attrGetterOut(1, ac, av, &n);
    if (err == KERNEL_ERR_NONE && n > 0) atom_setobj(*av, fill);
    return err;
}

t_max_err object_attr_callgetter(t_object *x, t_object *attr, t_atom_long *ac, t_atom **av) {
    auto get = reinterpret_cast<Getter>(keptAccessor(attr, interned<"get">(), interned<"get_default">()));
    return get ? get(x, attr, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err object_attr_callsetter(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    auto set = reinterpret_cast<Setter>(keptAccessor(attr, interned<"set">(), interned<"set_default">()));
    return set ? set(x, attr, ac, av) : t_max_err(KERNEL_ERR_GENERIC);
}

t_max_err style_attr_set(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    if (!x || !attr) return KERNEL_ERR_INVALID_PTR;
    // The count travels as 16 bits on both roads, as a deferred call
    // carries it.
    const int16_t count = int16_t(ac);
    if (systhread_ismainthread()) return object_style_setvalue(x, attr, count, av);
    defer_low(x, reinterpret_cast<method>(deferredSet), object::attributeName(attr), count, av);
    return KERNEL_ERR_NONE;
}

namespace {

bool atomsDiffer(t_atom_long n, t_atom *current, t_atom_long ac, t_atom *av) {
    bool differs = n != ac;
    for (t_atom_long i = 0; !differs && i < n; ++i) differs = !atom_equals(current + i, av + i);
    return differs;
}

} // namespace

long object_attr_valuediffers(t_object *x, t_symbol *name, t_atom_long ac, t_atom *av) {
    t_atom_long n = 0;
    t_atom *current = nullptr;
    if (object_attr_getvalueof(x, name, &n, &current) != KERNEL_ERR_NONE) return 1;
    const bool differs = atomsDiffer(n, current, ac, av);
    sysmem_freeptr(current);
    return differs;
}

t_max_err object_style_setvalue(t_object *x, t_object *attr, t_atom_long ac, t_atom *av) {
    TESSEL_ASSERT_MAIN_THREAD();
    // A style holds its values in its value dictionary only, which the
    // attribute interface never writes: the style stays as it is.
    if (isStyle(x)) return KERNEL_ERR_NONE;
    t_symbol *name = object::attributeName(attr);
    if (!name) return KERNEL_ERR_GENERIC;
    if (object_attr_getfill(x, name)) {
        object_style_setfillvalue(x, name, ac, av);
        return KERNEL_ERR_NONE;
    }
    const bool differs = inherited(x, name) && object_attr_valuediffers(x, name, ac, av) && !classDefaultOfNewBox(x, name);
    t_max_err err = object_attr_callsetter(x, attr, ac, av);
    if (differs) object_attr_setinherited_nonotify(x, name, 0, 0);
    return err;
}

void object_style_setfillvalue(t_object *x, t_symbol *name, t_atom_long ac, t_atom *av) {
    TESSEL_ASSERT_MAIN_THREAD();
    object_attr_setinherited_nonotify(x, name, 0, 0);
    StyleValueGuard hold;
    if (ac == 1 && av && atomisdictionary(av)) {
        if (auto *copy = reinterpret_cast<t_dictionary *>(object_clone(static_cast<t_object *>(atom_getobj(av)))))
            style_setownfill(x, name, copy);
        return;
    }
    if (ac == 2 && av && av[1].a_type == ATOMTYPE_SYM) {
        t_dictionary *copy = dictobj_findregistered_clone(atom_getsym(av + 1));
        style_setownfill(x, name, copy ? copy : dictionary_new());
        return;
    }
    // A plain colour for a fill whose dictionary the box being made carries
    // in the modern form: the dictionary is the fill.
    char companion[512];
    std::snprintf(companion, sizeof companion, "%s_dictionary", name->s_name);
    auto *making = static_cast<t_dictionary *>(interned<"#D">()->s_thing);
    if (making && object_classname(making) == interned<"dictionary">() && dictionary_hasentry(making, gensym(companion)) &&
        jpatcher_dictionary_modernui(nullptr))
        return;
    t_dictionary *fill = style_ownfill(x, name);
    if (!fill) {
        fill = style_defaultfilldictionary();
        if (!fill) return;
        style_setownfill(x, name, fill);
    }
    dictionary_appendsym(fill, interned<"type">(), interned<"color">());
    if (t_atomarray *colour = atomarray_new(ac, av))
        if (dictionary_appendatomarray(fill, interned<"color">(), reinterpret_cast<t_object *>(colour)) != KERNEL_ERR_NONE)
            object_free(colour);
    styleChanged();
}

t_symbol *object_style_name(t_object *x) {
    t_symbol *s = nullptr;
    if (!x || object_obex_lookupsym(x, interned<"style">(), &s) != KERNEL_ERR_NONE) return nullptr;
    return s;
}

t_max_err object_style_get(t_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    return outSymbol(ac, av, object_style_name(x));
}

t_max_err object_style_set(t_object *x, t_object *, t_atom_long ac, t_atom *av) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *name = styleNameFrom(ac, av);
    // A box keeps fitting its text through the new style's font.
    if (box::asBox(x)) jbox_savetextmetrics(x);
    {
        StyleValueGuard hold;
        object_obex_storesym(x, interned<"style">(), name);
        styleChanged();
    }
    object_style_reinherit(x);
    object_attr_setinherited_nonotify(x, interned<"style">(), 0, 0);
    object_notify(x, interned<"attr_modified">(), object_attr_get(x, interned<"style">()));
    if (object_classname(x) != interned<"jpatcher">()) return KERNEL_ERR_NONE;
    for (t_object *box = jpatcher_get_firstobject(x); box; box = jbox_get_nextobject(box)) jbox_invalidateall(box);
    for (t_object *cord = jpatcher_get_firstline(x); cord; cord = jpatchline_get_nextline(cord))
        jpatcher_notifyviews(x, cord, interned<"linechanged">());
    return KERNEL_ERR_NONE;
}

t_max_err object_style_getparentstyle(t_object *x, t_object *, t_atom_long *ac, t_atom **av) {
    t_symbol *name = object_style_name(x);
    if (!name) return outSymbol(ac, av, interned<"">());
    t_style *s = style_findbyname(x, name);
    return outSymbol(ac, av, s ? s->parentstyle : name);
}

void object_style_reinherit(t_object *x) {
    t_symbol *name = object_style_name(x);
    if (!name || !style_findbyname(x, name)) return;
    std::vector<t_symbol *> names;
    style_inheritednames(x, &names);
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (t_symbol *each : names) {
        object_attr_setinherited_nonotify(x, each, 1, 0);
        object_notify(x, interned<"attr_modified">(), object_attr_get(x, each));
    }
}

namespace {

// style_adoptsavedvalue for an attribute the caller found on x by name,
// with what onwardPatcherOfBox answers for x. The chain's value is what
// object_attr_getvalueof gives: a styleable attribute's getter is
// style_attr_get, called on x unless x's class sends its attributes
// elsewhere, and its kept answer per object is what the walk gives.
void adoptSavedValue(t_object *x, t_object *attr, t_symbol *name, t_object *boxPatcher) {
    if (name == interned<"style">() || name == interned<"parentstyle">() || !style_attrisstyleable(attr) ||
        !inherited(x, name))
        return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_callgetter(x, attr, &ac, &av) != KERNEL_ERR_NONE) return;
    bool differs;
    if (object_attr_gettarget(x, name) != x) {
        differs = object_attr_valuediffers(x, name, ac, av) != 0;
    } else {
        t_atom_long n = 0;
        t_atom *current = nullptr;
        t_max_err err;
        {
            StyleValueGuard hold;
            err = valueOfLink(x, attr, walk(x, attr, &boxPatcher), &n, &current);
        }
        differs = err != KERNEL_ERR_NONE || atomsDiffer(n, current, ac, av);
        sysmem_freeptr(current);
    }
    if (differs) object_attr_setinherited_nonotify(x, name, 0, 0);
    sysmem_freeptr(av);
}

} // namespace

void style_setfromdictionary(t_object *x, t_dictionary *d) {
    TESSEL_ASSERT_MAIN_THREAD();
    if (!x || !d) return;
    // Asked for every box a patcher makes: the dictionaries' key filters
    // answer for the keys they lack.
    if (box::KeyFilter(d).hasentry(interned<"style">()) && object_attr_get(x, interned<"style">()))
        dictionary_getattribute(d, interned<"style">(), interned<"style">(), x);
    // The box attributes the box read from the dictionary before its style
    // came: each saved value that differs from what the chain gives now is
    // the box's own. Of a box being made, only the keys it was read with
    // count, not the class defaults filled in after them.
    t_dictionary *saved = savedKeysOfNewBox(x);
    const box::KeyFilter keys(saved ? saved : d);
    std::vector<t_symbol *> names;
    if (!style_inheritednames(x, &names)) return;
    // Whether and where the box's walks go on past it is the same for each
    // of its attributes: asked once, at the first saved value, not once a
    // value (a box that saved none asks nothing).
    t_object *boxPatcher = nullptr;
    bool boxAsked = false;
    for (t_symbol *name : names) {
        t_object *attr = keys.hasentry(name) ? object_attr_get(x, name) : nullptr;
        const auto flags = attr ? t_atom_long(intptr_t(object_method(attr, interned<"getflags">()))) : 0;
        if (!(flags & ATTR_FLAG_BOX)) continue;
        if (!boxAsked) {
            boxPatcher = onwardPatcherOfBox(x);
            boxAsked = true;
        }
        adoptSavedValue(x, attr, name, boxPatcher);
    }
}

void style_adoptsavedvalue(t_object *x, t_symbol *name) {
    t_object *attr = x && name ? object_attr_get(x, name) : nullptr;
    if (!attr || !object_attr_isstyleable(x, name) || !inherited(x, name)) return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_callgetter(x, attr, &ac, &av) != KERNEL_ERR_NONE) return;
    if (object_attr_valuediffers(x, name, ac, av)) object_attr_setinherited_nonotify(x, name, 0, 0);
    sysmem_freeptr(av);
}

void style_addchainmethods(t_class *c, bool patcher) {
    class_addmethod(c, reinterpret_cast<method>(objectAttrlookup), "style_attrlookup", ATOMTYPE_CANT, 0);
    class_addmethod(c, reinterpret_cast<method>(patcher ? patcherGetparent : boxGetparent), "style_getparent",
                    ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcher
