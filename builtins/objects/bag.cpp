// "bag": an unordered collection of integers. A number adds itself while
// the mode (right inlet) is not 0 and removes its first equal item while
// it is 0; without an argument the bag holds each integer once. Items are
// kept newest first, as bang sends them.
#include <algorithm>
#include <vector>

#include "builtins/objects/builtin_class.h"
#include "builtins/objects/builtin_inits.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/inlet.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/compat.h"

namespace tessel::builtins {

namespace {

// The instance as the kernel allocates it. The t_object must stay first, since the kernel and this
// code use one pointer for both. The items are held by pointer because object_alloc runs no C++
// constructors; bagNew creates the vector and bagFree deletes it.
struct Bag {
    t_object ob;
    void *obex;
    t_atom_long mode;
    bool allowDuplicates;
    // Oldest first, so the newest item is at the back.
    std::vector<t_atom_long> *items;
};

t_class *bagClass = nullptr;

void *bagNew(t_symbol *dupes) {
    auto *x = static_cast<Bag *>(object_alloc(bagClass));
    if (!x) return nullptr;
    x->items = new std::vector<t_atom_long>;
    x->mode = 0;
    // Any non-empty symbol allows duplicates, whatever its text.
    x->allowDuplicates = dupes && dupes->s_name[0] != 0;
    // Integers at the right inlet arrive as "in1", and so reach bagMode instead of bagInt. The
    // mode starts at 0, so a new bag removes until it is told to add.
    inlet_new_sym(x, x, gensym("int"), gensym("in1"));
    outlet_new_sym(x, gensym("int"));
    return x;
}

void bagFree(Bag *x) {
    delete x->items;
    x->items = nullptr;
}

void bagInt(Bag *x, t_atom_long n) {
    auto &items = *x->items;
    // Searches from the back, so the match is the most recently added one.
    auto newestEqual = std::find(items.rbegin(), items.rend(), n);
    if (x->mode != 0) {
        // Without duplicates, adding a number already held changes nothing, not even its place in
        // the order.
        if (x->allowDuplicates || newestEqual == items.rend()) items.push_back(n);
    } else if (newestEqual != items.rend()) {
        // A reverse iterator's base() points one past its item, hence the step before converting.
        // With 5 7 5 9 held and 5 received, the second 5 goes, leaving 5 7 9.
        items.erase(std::next(newestEqual).base());
    }
}

void bagMode(Bag *x, t_atom_long n) { x->mode = n; }

void bagBang(Bag *x) {
    // A copy: what the items reach may change the bag.
    std::vector<t_atom_long> items = *x->items;
    for (auto it = items.rbegin(); it != items.rend(); ++it) outlet_int(leftOutlet(x), *it);
}

// Takes from the opposite end to bang's first item: from 4 8, with 8 added last, it sends 4. An
// empty bag sends nothing.
void bagCut(Bag *x) {
    auto &items = *x->items;
    if (items.empty()) return;
    t_atom_long oldest = items.front();
    // Removed before it is sent, so that a patch which answers with another cut gets the next item
    // and not this one again.
    items.erase(items.begin());
    outlet_int(leftOutlet(x), oldest);
}

void bagLength(Bag *x) { outlet_int(leftOutlet(x), t_atom_long(x->items->size())); }
void bagClear(Bag *x) { x->items->clear(); }

// Delivers to the target object directly, not through the outlet. With the target alone it sends
// the items newest first; with "length" after it, the count; any other second argument sends
// nothing.
void bagSend(Bag *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    t_object *target = sendTargetOf(&x->ob, argc, argv);
    if (!target) return;
    // object_method passes its arguments as pointers, so the integer travels inside one.
    auto intTo = [target](t_atom_long n) { object_method(target, gensym("int"), reinterpret_cast<void *>(intptr_t(n))); };
    if (argc == 1) {
        // Copied for the same reason as in bagBang: the target may change the bag while it is
        // being read.
        std::vector<t_atom_long> items = *x->items;
        for (auto it = items.rbegin(); it != items.rend(); ++it) intTo(*it);
    } else if (argv[1].a_type == ATOMTYPE_SYM && argv[1].a_w.w_sym == gensym("length")) {
        intTo(t_atom_long(x->items->size()));
    }
}

void bagAssist(Bag *, void *, t_atom_long direction, t_atom_long index, char *s) {
    // The direction is tested first because index 0 means both the outlet and the left inlet.
    if (direction == kAssistOutlet) assistf(s, " Output for Items When bang is Received");
    else if (index == 0) assistf(s, " list Adds Items, bang Dumps Items");
    else assistf(s, " Item Value in List");
}

} // namespace

void bag_initclass() {
    t_class *c = class_new("bag", M(bagNew), M(bagFree), int32_t(sizeof(Bag)), nullptr, ATOMTYPE_DEFSYM, 0);
    useObexAt(c, offsetof(Bag, obex));
    class_addmethod(c, M(bagInt), "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(float_as_int), "float", ATOMTYPE_FLOAT, 0);
    // The name must match the symbol given to inlet_new_sym in bagNew.
    class_addmethod(c, M(bagMode), "in1", ATOMTYPE_LONG, 0);
    class_addmethod(c, M(bagBang), "bang", 0);
    class_addmethod(c, M(bagCut), "cut", 0);
    class_addmethod(c, M(bagLength), "length", 0);
    class_addmethod(c, M(bagClear), "clear", 0);
    class_addmethod(c, M(bagSend), "send", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(bagAssist), "assist", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(stdinletinfo), "inletinfo", ATOMTYPE_CANT, 0);
    // bagNew allocates from this pointer, so the class must be registered before a bag can be
    // made.
    bagClass = registerBoxClass(c);
}

} // namespace tessel::builtins
