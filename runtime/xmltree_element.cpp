// XML tree elements and attribute nodes: the attribute list of an element
// (one node per name, owned by the element), typed attribute values, and
// the search for elements by tag name.
#include <vector>

#include "kernel/linklist.h"
#include "runtime/xmltree_internal.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

using namespace tessel::runtime::xml;

namespace {

// Read in place under the list's lock: an element is given its attributes
// one by one as it is read, and a copy of the list for each would make
// reading a tag's attributes quadratic.
t_xmltree_attribute *findAttribute(t_xmltree_element *x, t_symbol *name) {
    // A null name finds nothing, even if the list holds a node without a name.
    if (!x || !name || !x->attributes) return nullptr;
    tessel::kernel::ListLock lock(x->attributes);
    for (_llelem *e = x->attributes->head; e; e = e->next) {
        auto *a = static_cast<t_xmltree_node *>(e->thing);
        // Names are compared as symbol pointers, so they must match exactly, case included. Marked
        // list entries are passed over. The cast back works because the node is the attribute
        // struct's first part.
        if (!e->marked && a && a->name == name) return reinterpret_cast<t_xmltree_attribute *>(a);
    }
    return nullptr;
}

// Takes the attribute node out of the element and frees it.
t_max_err dropAttribute(t_xmltree_element *x, t_xmltree_attribute *a) {
    // A null attribute is an accepted input and gives -1, so the remove functions can pass on a
    // failed lookup unchecked.
    if (!a || !x->attributes || linklist_chuckobject(x->attributes, a) < 0) return -1;
    // The link to the element is cleared first, so that nothing run by object_free can reach the
    // element through it.
    a->node.parent = nullptr;
    object_free(a);
    return 0;
}

} // namespace

// Gives 1 or 0 by comparing symbol pointers; a null node or name never matches, not even another
// null.
t_atom_long xmltree_attr_symcompare(t_xmltree_node *x, t_symbol *name) { return x && name && x->name == name; }
t_atom_long xmltree_element_symcompare(t_xmltree_node *x, t_symbol *name) { return x && name && x->name == name; }

t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name) {
    // The node stays owned by the element, so the caller must not free it, and the pointer ends
    // with the attribute's removal or replacement.
    return findAttribute(x, name);
}

namespace tessel::runtime::xml {

// Appends without looking for an attribute of the same name; the caller must know that there is
// none, as xmltree_element_setattributenode does after dropping it. The list is made with the
// first attribute.
t_max_err appendFreshAttribute(t_xmltree_element *x, t_xmltree_attribute *attr) {
    if (!x->attributes && !(x->attributes = linklist_new())) return -1;
    if (linklist_append(x->attributes, attr) < 0) return -1;
    // The parent is set only once the list holds the node. After a failure the attribute has no
    // new owner and is still the caller's to free.
    attr->node.parent = x;
    return 0;
}

// Follows the same steps as appendFreshAttribute, with the same duty to rule out a second node of
// that name, but appends through appendLocked and reports success as true.
bool appendPrivateAttribute(t_xmltree_element *x, t_xmltree_attribute *attr) {
    if (!x->attributes && !(x->attributes = linklist_new())) return false;
    if (!tessel::kernel::appendLocked(x->attributes, attr)) return false;
    attr->node.parent = x;
    return true;
}

} // namespace tessel::runtime::xml

// On success the element owns attr. An attribute of the same name is freed and the new one goes to
// the end of the list, so a replacement can change the order in which attributes are written.
t_max_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
    if (!x || !attr || !isKind(&attr->node, names().attribute)) return -1;
    // Setting a node the element already holds must stop here: the lookup below would find that
    // very node and free it before it was appended again.
    if (attr->node.parent == x && x->attributes && linklist_objptr2index(x->attributes, attr) >= 0) return 0;
    if (t_xmltree_attribute *same = findAttribute(x, attr->node.name)) dropAttribute(x, same);
    detachNode(&attr->node); // from another element first
    return appendFreshAttribute(x, attr);
}

t_max_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
    if (!x || !attr) return -1;
    // The lookup goes by name, so the node freed is the one x holds under attr's name. If that is
    // attr itself, the caller's pointer is no longer valid afterwards.
    return dropAttribute(x, findAttribute(x, attr->node.name));
}

t_max_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name) {
    if (!x) return -1;
    return dropAttribute(x, findAttribute(x, name));
}

t_max_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, t_atom_long *argc, t_atom **argv) {
    // When the attribute is missing, -1 comes back and argc and argv are left as the caller set
    // them.
    t_xmltree_attribute *a = findAttribute(x, name);
    if (!a) return -1;
    return xmltree_node_getnodevalue(&a->node, argc, argv);
}

// Changes the value in place when the name exists, which keeps the node and its position, and
// otherwise builds a new attribute node for the element's document.
t_max_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
    if (!x || !name) return -1;
    if (t_xmltree_attribute *a = findAttribute(x, name)) return xmltree_node_nodevalue(&a->node, argc, argv);
    auto *owner = reinterpret_cast<t_xmltree_document *>(x->ownerdocument);
    auto *a = reinterpret_cast<t_xmltree_attribute *>(makeNode(names().attributeClass, owner));
    if (!a) return -1;
    // The name must be in place before the node is handed to xmltree_element_setattributenode,
    // which looks for a rival by that name.
    a->node.name = name;
    xmltree_node_nodevalue(&a->node, argc, argv);
    // A refused node has no owner, so it is freed here; an accepted one belongs to the element.
    if (xmltree_element_setattributenode(x, a) != 0) object_free(a);
    // A new attribute reports -1 even though it was added: callers tell the
    // two cases apart by it.
    return -1;
}

// ---- typed attributes ----

namespace {

// Gives the node that the typed getters read from, or null when the attribute is missing; the
// array getters test for that and answer 0.
t_xmltree_node *valueNode(t_xmltree_element *x, t_symbol *name) {
    t_xmltree_attribute *a = findAttribute(x, name);
    return a ? &a->node : nullptr;
}

// Sets through a scratch node so the typed setters' rules apply once.
template <typename Set>
t_max_err setTyped(t_xmltree_element *x, t_symbol *name, Set set) {
    if (!x || !name) return -1;
    // The scratch node lives on the stack and is zeroed before it is set up. It is never added to
    // a list or passed to object_free.
    t_xmltree_node scratch{};
    xmltree_node_new(&scratch, names().attribute);
    t_max_err err = set(&scratch);
    // A value the setter rejects ends the call before the element is touched, and whatever the
    // error was, the caller sees -1.
    if (err) return -1;
    // The setter has turned the value into atoms, which are now set like any others. The result is
    // passed on as it is, so a typed setter also returns -1 when it has added a new attribute.
    err = xmltree_element_setattribute(x, name, scratch.value_count, scratch.value_atoms);
    // Setting no atoms empties the scratch node once its value has been handed over, before it
    // goes out of scope.
    xmltree_node_nodevalue(&scratch, 0, nullptr);
    return err;
}

} // namespace

// A single long fits one atom, so no scratch node is needed. On an element without the attribute
// the first call adds it and returns -1; a second call finds it and returns the result of the
// value setter.
t_max_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long value) {
    if (!x || !name) return -1;
    t_atom a;
    atom_setlong(&a, value);
    return xmltree_element_setattribute(x, name, 1, &a);
}
t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name) {
    return xmltree_node_getnodevalue_long(valueNode(x, name));
}
t_max_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, float value) {
    return setTyped(x, name, [value](t_xmltree_node *n) { return xmltree_node_nodevalue_float(n, value); });
}
float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name) {
    return xmltree_node_getnodevalue_float(valueNode(x, name));
}
t_max_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *value) {
    return setTyped(x, name, [value](t_xmltree_node *n) { return xmltree_node_nodevalue_sym(n, value); });
}
t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name) {
    return xmltree_node_getnodevalue_sym(valueNode(x, name));
}
t_max_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                  const int32_t *values) {
    // Capturing by reference is fine because setTyped calls the function before it returns, while
    // count and values are still alive.
    return setTyped(x, name, [&](t_xmltree_node *n) { return xmltree_node_nodevalue_long_array(n, count, values); });
}
t_atom_long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long max,
                                                    t_atom_long *values) {
    t_xmltree_node *n = valueNode(x, name);
    // A missing attribute counts as an array without values, so the result is 0 and the values
    // buffer is not touched.
    return n ? xmltree_node_getnodevalue_long_array(n, max, values) : 0;
}
t_max_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                   const float *values) {
    return setTyped(x, name, [&](t_xmltree_node *n) { return xmltree_node_nodevalue_float_array(n, count, values); });
}
t_atom_long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long max,
                                                     float *values) {
    t_xmltree_node *n = valueNode(x, name);
    return n ? xmltree_node_getnodevalue_float_array(n, max, values) : 0;
}
t_max_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                 t_symbol **values) {
    return setTyped(x, name, [&](t_xmltree_node *n) { return xmltree_node_nodevalue_sym_array(n, count, values); });
}
t_atom_long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long max,
                                                   t_symbol **values) {
    t_xmltree_node *n = valueNode(x, name);
    return n ? xmltree_node_getnodevalue_sym_array(n, max, values) : 0;
}

// ---- search ----

t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *tagname) {
    // Walks the subtree with its own stack instead of recursion, so a deep tree cannot exhaust the
    // call stack. The start node is tested too.
    if (!x) return nullptr;
    t_linklist *out = nullptr;
    std::vector<t_xmltree_node *> pending{x};
    while (!pending.empty()) {
        t_xmltree_node *n = pending.back();
        pending.pop_back();
        // Every node visited is compared by its name, whatever its kind. Character nodes are named
        // by their kind word, so a search for that word finds them.
        if (n->name == tagname) {
            // The list is made at the first match, so a search without matches returns null and
            // not an empty list; null also comes back if the list cannot be made. It holds the
            // tree's own nodes, not copies.
            if (!out && !(out = linklist_new())) return nullptr;
            linklist_append(out, n);
        }
        std::vector<t_xmltree_node *> kids = children(n);
        // Children are pushed last to first, so the first is taken next and matches come in
        // document order: for a root with children b and c, where b contains d, the order is root,
        // b, d, c.
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

// ---- the classes ----

namespace {
// Null until elementClassesInit has registered the class; the constructors below return null while
// that is so.
t_class *elementClass = nullptr;
t_class *attributeClass = nullptr;
} // namespace

t_xmltree_element *xmltree_element_new(void) {
    auto *x = elementClass ? static_cast<t_xmltree_element *>(object_alloc(elementClass)) : nullptr;
    // An element has no struct of its own around the node, so it is passed on directly, unlike the
    // attribute below with its embedded node.
    if (x) xmltree_node_new(x, names().element);
    return x;
}
void xmltree_element_free(t_xmltree_element *x) { xmltree_node_free(x); }

t_xmltree_attribute *xmltree_attribute_new(void) {
    auto *x = attributeClass ? static_cast<t_xmltree_attribute *>(object_alloc(attributeClass)) : nullptr;
    if (!x) return nullptr;
    xmltree_node_new(&x->node, names().attribute);
    x->specified = 0;
    return x;
}
void xmltree_attribute_free(t_xmltree_attribute *x) {
    if (x) xmltree_node_free(&x->node);
}

namespace tessel::runtime::xml {

// Sets up two classes independently of each other: when the element class fails, the attribute
// class is still tried. The methods have differing signatures behind one pointer type, so a caller
// must pass exactly the arguments of the function behind the name.
void elementClassesInit() {
    t_class *c = class_new(names().elementClass->s_name, reinterpret_cast<method>(xmltree_element_new),
                           reinterpret_cast<method>(xmltree_element_free), int32_t(sizeof(t_xmltree_element)),
                           nullptr, 0);
    if (c) {
        setsEveryField(c);
        xmltree_node_addinterface(c);
        // The "tagname" of an element and the "name" of an attribute node are the same field of
        // the node, the one that lookups and the writer use.
        class_addattr(c, attr_offset_new("tagname", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(t_xmltree_node, name))));
        struct M {
            method m;
            const char *name;
        };
        for (M m : {M{reinterpret_cast<method>(xmltree_element_getattribute), "getattribute"},
                    M{reinterpret_cast<method>(xmltree_element_setattribute), "setattribute"},
                    M{reinterpret_cast<method>(xmltree_element_removeattribute), "removeattribute"},
                    M{reinterpret_cast<method>(xmltree_element_getattributenode), "getattributenode"},
                    M{reinterpret_cast<method>(xmltree_element_setattributenode), "setattributenode"},
                    M{reinterpret_cast<method>(xmltree_element_removeattributenode), "removeattributenode"},
                    M{reinterpret_cast<method>(xmltree_element_getelementsbytagname), "getelementsbytagname"}})
            class_addmethod(c, m.m, m.name, ATOMTYPE_CANT, 0);
        // The pointer is stored only for a registered class, so the constructor cannot make
        // objects of one whose registration failed.
        if (class_register(names().nobox, c) == 0) elementClass = c;
    }
    c = class_new(names().attributeClass->s_name, reinterpret_cast<method>(xmltree_attribute_new),
                  reinterpret_cast<method>(xmltree_attribute_free), int32_t(sizeof(t_xmltree_attribute)), nullptr, 0);
    if (c) {
        setsEveryField(c);
        xmltree_node_addinterface(c);
        class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(t_xmltree_node, name))));
        class_addattr(c, attr_offset_new("specified", gensym("long"), 0, nullptr, nullptr,
                                         int32_t(offsetof(t_xmltree_attribute, specified))));
        if (class_register(names().nobox, c) == 0) attributeClass = c;
    }
}

} // namespace tessel::runtime::xml
