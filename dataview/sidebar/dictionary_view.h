// The dictionary viewer, box class "dict.view" (alias "dictionaryview"): a
// dictionary, found by name or given directly, shown as a tree in each
// patcher view that shows the box; and "dvwindow", a box whose double click
// opens a small window holding one such viewer over its own dictionary.
// Main thread only.
#pragma once

#include "tessel/box/jbox.h"
#include "tessel/graphics/types.h"

namespace tessel::dataview {

class DictionaryViewComponent;

struct t_dictview {
    t_jbox box;
    void *root;                          // the root item of the component last made
    DictionaryViewComponent *component;  // owned by the view it was handed to
    t_dictionary *dictionary;
    t_symbol *name;
    t_jrgba bgcolor, stripecolor, textcolor;
    char borrowed; // 1: given by "setdictionary", not retained
};

void dictview_initclass();

} // namespace tessel::dataview
