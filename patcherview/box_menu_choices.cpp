// What a view answers for the popup menus over one box (the inlet menu and
// the modify menu of the interface file): the messages the box's object
// takes and the attributes a user may set, each offered as a choice, and the
// choice, which puts a control box for it above the box, cabled into its
// left inlet; and the box's transforms, a choice of which replaces the box.
#include <algorithm>
#include <string>
#include <vector>

#include "editing/transform_listing.h"
#include "object/class_record.h"
#include "patcherview/patcherview_record.h"
#include "tessel/box/jbox_interface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace tessel::patcherview {

namespace {

#define M(f) reinterpret_cast<method>(f)

// The object that answers for the box: its held object, or the box itself.
t_object *subjectOf(t_object *box) {
    t_object *held = box ? jbox_get_object(box) : nullptr;
    return held ? held : box;
}

// Selectors a user does not send by hand: the typed dispatch's own
// catch-alls and the machinery every object carries.
bool offeredMessage(const t_messlist &m) {
    if (!m.m_sym || !*m.m_sym->s_name || m.m_type[0] == ATOMTYPE_CANT) return false;
    static const char *const kHidden[] = {"anything", "free", "notify", "assist", "inletinfo", "dblclick",
                                          "loadbang", "save", "save2", "jsave", "appendtodictionary"};
    for (const char *h : kHidden)
        if (m.m_sym == gensym(h)) return false;
    return true;
}

// The answer of an enumeration: the labels as a kernel block the menu frees.
void answer(const std::vector<t_symbol *> &labels, t_atom_long *count, t_symbol ***out, t_jsurface ***images,
            void **data, t_atom_long *keep) {
    if (images) *images = nullptr;
    if (data) *data = nullptr;
    if (keep) *keep = 0;
    if (!count || !out) return;
    *count = 0;
    *out = nullptr;
    if (labels.empty()) return;
    auto *block = reinterpret_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * labels.size()));
    if (!block) return;
    std::copy(labels.begin(), labels.end(), block);
    *out = block;
    *count = t_atom_long(labels.size());
}

bool byName(t_symbol *a, t_symbol *b) { return std::string(a->s_name) < b->s_name; }

// "enumboxmessages": the messages the box's object takes, by name.
void *enumboxmessagesMethod(t_patcherview *, t_symbol *, t_object *box, t_atom_long *count, t_symbol ***labels,
                            t_jsurface ***images, void **data, t_atom_long *keep) {
    std::vector<t_symbol *> names;
    t_object *x = subjectOf(box);
    t_class *c = x ? object_class(x) : nullptr;
    for (int32_t i = 1; c && c->messages && i < c->message_count; ++i)
        if (offeredMessage(c->messages[i]) &&
            std::find(names.begin(), names.end(), c->messages[i].m_sym) == names.end())
            names.push_back(c->messages[i].m_sym);
    std::sort(names.begin(), names.end(), byName);
    answer(names, count, labels, images, data, keep);
    return nullptr;
}

// "enumboxattributes": the attributes of the box's object a user may see
// and set, by name.
void *enumboxattributesMethod(t_patcherview *, t_symbol *, t_object *box, t_atom_long *count, t_symbol ***labels,
                              t_jsurface ***images, void **data, t_atom_long *keep) {
    std::vector<t_symbol *> names;
    t_object *x = subjectOf(box);
    t_atom_long n = 0;
    t_symbol **all = nullptr;
    if (x && object_attr_getnames(x, &n, &all) == KERNEL_ERR_NONE && all) {
        static t_symbol *const sInvisible = gensym("invisible");
        for (t_atom_long i = 0; i < n; ++i) {
            t_object *attr = object_attr_get(x, all[i]);
            if (!attr || !object_attr_usercanset(x, all[i]) || object_attr_getlong(attr, sInvisible)) continue;
            names.push_back(all[i]);
        }
        sysmem_freeptr(all);
    }
    std::sort(names.begin(), names.end(), byName);
    answer(names, count, labels, images, data, keep);
    return nullptr;
}

// "enumboxtransforms": the labels of the transforms the box offers.
void *enumboxtransformsMethod(t_patcherview *, t_symbol *, t_object *box, t_atom_long *count, t_symbol ***labels,
                              t_jsurface ***images, void **data, t_atom_long *keep) {
    std::vector<t_symbol *> names;
    for (const auto &t : editing::boxTransforms(box)) names.push_back(t.second);
    answer(names, count, labels, images, data, keep);
    return nullptr;
}

// A transform chosen (index, label, box, data): the box is replaced by what
// it makes, as one step of the patcher's history.
void *transformChoiceMethod(t_patcherview *, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3 || !argv || argv[0].a_type != ATOMTYPE_LONG || argv[2].a_type != ATOMTYPE_OBJ) return nullptr;
    auto *box = static_cast<t_object *>(atom_getobj(argv + 2));
    const auto offered = editing::boxTransforms(box);
    const t_atom_long index = atom_getlong(argv);
    if (index < 0 || index >= t_atom_long(offered.size())) return nullptr;
    t_object *patcher = jbox_get_patcher(box);
    if (t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr)
        jpatchercontroller_applytransform(controller, box, offered[size_t(index)].first);
    return nullptr;
}

// A choice of either: (index, name, box, data) makes the control box.
void *controlboxChoiceMethod(t_patcherview *v, t_symbol *, t_atom_long argc, t_atom *argv) {
    if (argc < 3 || !argv || argv[1].a_type != ATOMTYPE_SYM || argv[2].a_type != ATOMTYPE_OBJ) return nullptr;
    t_symbol *name = atom_getsym(argv + 1);
    auto *box = static_cast<t_object *>(atom_getobj(argv + 2));
    if (!name || !*name->s_name || !box) return nullptr;
    jbox_createcontrolbox(box, &v->ob, name);
    return nullptr;
}

} // namespace

void addBoxMenuChoiceMessages(t_class *c) {
    class_addmethod(c, M(enumboxmessagesMethod), "enumboxmessages", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(enumboxattributesMethod), "enumboxattributes", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(controlboxChoiceMethod), "boxmessages", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(controlboxChoiceMethod), "boxattributes", ATOMTYPE_GIMME, 0);
    class_addmethod(c, M(enumboxtransformsMethod), "enumboxtransforms", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(transformChoiceMethod), "boxtransforms", ATOMTYPE_GIMME, 0);
}

} // namespace tessel::patcherview
