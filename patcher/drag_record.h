// The drag a patcher is asked about: its items, the drop actions targets
// offer for it, the drop point, and the calls a patcher's drop messages make
// on it. The editing canvas owns the drag while it is under way; until it
// exists this record is the whole of it, and a canvas only has to fill the
// items, send the patcher's messages and, for a popup, set `chosen`.
#pragma once

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::patcher {

struct DropAction {
    t_object *target = nullptr;
    t_symbol *selector = nullptr; // the target's message for the action
    std::string label;            // the menu text, already formatted
    t_symbol *word = nullptr;     // passed to the handler as its data, or null
};

struct DragRecord {
    // Item objects, not owned: each answers "getname" (t_symbol **) and has
    // a "dragrole" attribute.
    std::vector<t_object *> items;
    std::vector<DropAction> actions;
    // While collecting, every role test answers yes and records its role;
    // the actions' selectors are then given to the roles collected so far.
    bool collecting = false;
    std::vector<std::pair<t_symbol *, t_symbol *>> collected; // (role, selector)
    size_t collectedMark = 0;
    // Where the drop landed, taken to whole units.
    t_atom_long dropX = 0, dropY = 0;
    // The action a drop runs: 0 unless a popup chose another; -1 when the
    // popup was dismissed.
    long chosen = 0;
    // A box the next created box stands 40 units above (instead of at the
    // drop point); used once.
    t_object *boxLocation = nullptr;
    // A target asks for the menu of actions even when it offers only one.
    bool forceMenu = false;
    // Set by each drop before its action runs; the first item may clear it
    // ("selectdropped"). While set, a box the drop makes is selected in an
    // unlocked view.
    t_atom_long selectDropped = 0;
};

// Empties the record for the next drag: its items, actions, collected
// roles, chosen action, box location and forcemenu go. Where the last drop
// landed and its select flag stay: they belong to the drop, which sets them
// again, and a handler may still read them after a new drag has begun.
void dragReset(DragRecord *d);

// Whether the object has a method of that name (a method-less name gives
// the kernel's "false" method, never null).
bool dragAnswers(t_object *o, const char *message);

// The item's "getname" answer, or the empty symbol.
t_symbol *dragItemName(const DragRecord *d, size_t index);
// Its text, in double quotes when it holds white space and `quote` is set.
std::string dragItemString(const DragRecord *d, size_t index, bool quote);
// A text as one word of a box text, which the box parses again: quoted and
// escaped where blanks, quotes, backslashes, ";" or "," would split or
// change it. dragItemWord is the item's name so.
std::string dragTextWord(const std::string &text);
std::string dragItemWord(const DragRecord *d, size_t index);
t_object *dragItemObject(const DragRecord *d, size_t index);

// Flags bit 0 clear: every item has the role; set: at least one has it. A
// drag without items matches nothing.
bool dragMatchRole(DragRecord *d, t_symbol *role, long flags);
void dragSetCollectedRole(DragRecord *d, t_symbol *selector);
void dragAddAction(DragRecord *d, DropAction action);

// Runs the chosen action: its selector goes to the target with (drag, 0,
// view, data). What the handler returns, or null when no action runs.
void *dragProcessDrop(DragRecord *d, t_object *target, t_object *view, double x, double y);

// Makes a box in the patcher from a box dictionary (consumed) at the drop
// point (or 40 units above the box location, which it then clears), 15
// units further right and down per index, selected in the view when the
// view is unlocked and the select flag is set; tells the item's object
// "dragobjectcreated" with the object the box holds. The new box, or null.
t_object *dragCreateObject(DragRecord *d, t_object *patcher, t_object *view, t_dictionary *box, long index);
// An object box whose text is the class, a blank and the text.
t_object *dragCreateNewObj(DragRecord *d, t_object *patcher, t_object *view, const std::string &cls,
                           const std::string &text);
// A message box holding the selector and the atoms as text.
t_object *dragCreateMessage(DragRecord *d, t_object *patcher, t_object *view, t_symbol *selector, t_atom_long argc,
                            const t_atom *argv);

// A drop that makes several changes (a box and its cord, a box and its
// attribute) is one step of the patcher's editing controller: the scope
// opens a transaction of that name and closes it. The editing layer sits
// above this one, so the controller is reached by message; without one the
// scope does nothing.
class DragEditStep {
public:
    DragEditStep(t_object *patcher, const char *name);
    ~DragEditStep();
    DragEditStep(const DragEditStep &) = delete;
    DragEditStep &operator=(const DragEditStep &) = delete;
    // The controller, or null when the patcher has none.
    t_object *controller() const { return controller_; }

private:
    t_object *controller_ = nullptr;
};

// A cord from the source's outlet to the destination's inlet made through
// the patcher's editing controller (straight into the patcher without
// one); the cord or null.
t_object *dragConnect(t_object *patcher, t_object *source, t_atom_long outlet, t_object *destination,
                      t_atom_long inlet);
// Sets an attribute of the object (the patcher's own, when the object is
// the patcher) through the patcher's editing controller (directly without
// one).
void dragSetAttribute(t_object *patcher, t_object *object, t_symbol *attr, t_atom_long argc, t_atom *argv);

} // namespace tessel::patcher
