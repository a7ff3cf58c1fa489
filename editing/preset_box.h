// The preset box ("preset" in "box"): numbered slots, each the state of a
// set of objects of its patcher as preset records, stored, recalled and
// emptied by messages and clicks, saved with the patcher and in preset
// files, or handed to a storage object named by "pattrstorage".
//
// A record is [length, box id, class name, selector, arguments...], its
// length counting itself. Records name their object by the id of its box
// (the symbol "<invalid>" for none) and are resolved again at every recall,
// so a slot never holds a pointer to an object that may be gone. Slot
// numbers run from 1 to 2,048. Main thread only.
#pragma once

#include <vector>

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::editing {

constexpr int32_t kPresetMaxSlot = 2048;

struct PresetSlot {
    char stored = 0;
    char legacy = 0;           // the second atom of an older-form "append"
    std::vector<t_atom> data;  // records; a new slot holds the one integer 0
};

} // namespace tessel::editing

struct t_preset {
    t_jbox b;
    char embed;
    char recalling;
    char pendingstore;
    char legacy;     // the slots came from the older form and hold box indexes
    char unresolved; // the slots were read and not yet looked at
    int32_t current;
    int32_t clicked;
    int32_t modifiers;
    int32_t hovered;
    std::vector<tessel::editing::PresetSlot> *slots; // slot n is element n - 1
    t_symbol *name;
    t_outlet *recalledOut; // outlet 1
    t_outlet *storedOut;   // outlet 3
    t_outlet *excludeOut;  // outlet 2
    t_outlet *includeOut;  // outlet 0
    int32_t spacing;
    int32_t bubblesize;
    int32_t margin;
    t_jrgba bgcolor, textcolor, emptycolor, stored1, active1;
    t_symbol *pattrstorage;
    t_object *storage;
    int32_t writefilter;
};

// Declares "preset" (in "box") and "vpreset" (once).
void preset_initclass();
// The older form's slot holder for the "#N vpreset" line of an older file.
void *vpreset_new(t_atom_long ignored);

namespace tessel::editing {

// 0 pressed, 1 current, 2 stored, 3 empty.
int presetSlotState(t_preset *x, t_atom_long n);
void presetStore(t_preset *x, t_atom_long n);
void presetRecall(t_preset *x, t_atom_long n);
void presetClear(t_preset *x, t_atom_long n);
void presetClearSlots(t_preset *x, t_atom_long n);
// The slot list holds at least n slots (n at most kPresetMaxSlot).
void presetGrowSlots(t_preset *x, t_atom_long n);
// The older form's slots converted to records (legacy flag).
void presetPendingConversion(t_preset *x);
void presetRedraw(t_preset *x);

// Saving and files (preset_files.cpp).
void *presetJsave(t_preset *x, t_dictionary *d);
t_max_err presetSetPresetData(t_preset *x, t_object *attr, t_atom_long ac, t_atom *av);
void presetRead(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av);
void presetWrite(t_preset *x, t_symbol *s, t_atom_long ac, t_atom *av);
// Called with the dictionary being built (no box exists yet).
void *presetStdargs(t_dictionary *d, t_symbol *classname, t_atom_long ac, t_atom *av);
// The holder's slots taken over when "#X" names a live holder.
bool presetAdoptHolder(t_preset *x);
void presetInitHolderClass();

// Drawing and the mouse (preset_box_paint.cpp).
void presetAddPaintMethods(t_class *c);

} // namespace tessel::editing
