// The entries the reference side of the browsers lists: an element (one
// row: a class, a message, a document) and the groups that hold them, a
// reference section of the reference bar or a query kind of the query
// list. A group's rows are its elements whose visible byte is set, in
// list order; its row count is kept with it, counted again after every
// filtering. Main thread only.
#pragma once

#include <string>

#include "tessel/editing/drag.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

// An element: an object of the nobox class "referenceelement", so that a
// drag can carry it ("getname" answers its name, "dragrole" is "object"
// for a class and the type otherwise).
struct t_refelement {
    t_object ob;
    t_symbol *name;
    t_symbol *target;      // where opening it goes; null or "box" opens it here
    t_symbol *type;        // "object", "message", "attribute", "tutorial", "vignette", "topic", ...
    t_symbol *description; // empty: the runtime ships no reference texts
    t_symbol *displayname; // empty for none
    char visible;
    t_symbol *dragrole;
};

// What the query list and the reference bar read of an item: the Part's
// fields after the first (the kind's name or the section's key), shared.
struct t_refgroup {
    int32_t rowcount;
    t_linklist *elements; // owns its elements
    char open;
    char showingall;
};

struct t_refsection {
    t_symbol *key;
    t_symbol *label;
    t_refgroup group;
};

void referenceelement_initclass();
// A new element (the empty symbol for each null text), visible.
t_refelement *refelement_new(t_symbol *name, t_symbol *type, t_symbol *target = nullptr,
                             t_symbol *displayname = nullptr, t_symbol *description = nullptr);
// The element as the one item of a fresh program drag, which owns a copy
// of it: the drag outlives the lists, which may be filled anew while it
// is dropped. The drag, or null.
t_jdrag *refelement_drag(const t_refelement *e);
// Opens the element: the help patcher of a class, the document of a
// tutorial, vignette or topic; nothing for what has no page of its own.
void refelement_open(t_refelement *x);

// An empty, open group; freeing it frees its elements.
void refgroup_init(t_refgroup *g);
void refgroup_free(t_refgroup *g);
// Appends (and takes) the element.
void refgroup_append(t_refgroup *g, t_refelement *e);
// The k-th visible element, or null.
t_refelement *refgroup_row(t_refgroup *g, int32_t k);
// Marks visible the elements whose name holds the text, whatever its
// letter case (all of them for the empty text), and counts them.
void refgroup_filter(t_refgroup *g, const std::string &text);

t_refsection *refsection_new(t_symbol *key, t_symbol *label);
void refsection_free(t_refsection *s);

} // namespace tessel::browser
