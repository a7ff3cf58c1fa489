// What the files of the box layer share: telling a box from other objects,
// the common attributes, the keys a box writes, the things a box keeps
// outside its fixed record, and the box classes the patcher layer
// registers.
#pragma once

#include <string>
#include <vector>

#include "kernel/pointer_index.h"
#include "object/attribute.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/types.h"
#include "tessel/kernel/types.h"

namespace tessel::box {

// The box record of an object whose class was declared with
// jbox_initclass, or null.
t_jbox *asBox(void *x);
// Marks the class as one whose instances begin with a t_jbox, declared
// with the flag word.
void markBoxClass(t_class *c, int32_t flags);
bool isBoxClass(t_class *c);
// The flag word the class was declared with.
int32_t boxClassFlags(t_class *c);

// Declares the common box attributes on a box class, in their order, as
// the class flags ask for them.
void declareBoxAttributes(t_class *c, int32_t flags);
// Declares the common box messages, after the attributes.
void declareBoxMessages(t_class *c, int32_t flags);
// "settext", "bfont", "fontchanged", "measuretext", "fontfixwidth" of
// text boxes, and the prototype "bfixwidth" of boxes without a text field.
void declareTextMessages(t_class *c, int32_t flags);
// The ten stacking messages.
void declareStackingMessages(t_class *c);
// Places a new box in its patcher's list: behind the box given, else at the
// front or the back, always within its group (background boxes stay
// behind every other box). False when it could not be listed.
bool insertNewBox(t_linklist *list, t_jbox *b, t_object *behind, bool front);
// The font attributes of text and font boxes, and the fitting messages of
// text boxes.
void declareFontAttributes(t_class *c);
void declareFontMessages(t_class *c, int32_t flags);
// The "color" message, declared among the attributes where the class asks
// for it.
void declareColorMessage(t_class *c);

// The keys a box writes from its current state.
bool isBoxKey(t_symbol *key);
// Those keys, in no particular order.
const std::vector<t_symbol *> &boxKeyNames();
// Writes the box's entry: the keys it was made with, in their order, with
// the current values of its box keys; then the box keys and saved class
// attributes it did not have.
t_max_err boxAppendToDictionary(t_jbox *b, t_dictionary *d);
// The class name a box writes and answers as "tesselclass": a box's
// "realclass" when it has one, else the held object's class, else its own.
t_symbol *boxClassName(t_jbox *b);

// "#N" in the box dictionary's entries other than "text": each entry takes
// the patcher's arguments, its value as written goes into the dictionary's
// "replaced_args", and the box's attribute of that name is frozen to it.
void replaceDictionaryArguments(t_jbox *b, t_dictionary *d, t_atom_long argc, t_atom *argv);
// The hidden "boxtextinfo" (fixwidth, linecount, presentation_linecount)
// the box component reads at the box's first paint.
void addBoxTextInfo(t_jbox *b, t_dictionary *d);
// Its values, taken once (at the box's first paint) and the attribute
// deleted; false when the box has none.
bool takeBoxTextInfo(t_object *box, t_atom_long values[3]);
// The dictionary's "instance_attributes" made and set on the box, the names
// of "frozen_box_attributes" queued and "saved_attribute_attributes" kept
// (its "valueof" part with the arguments in), both until the box is ready.
void readAttributeState(t_jbox *b, t_dictionary *d, t_atom_long argc, t_atom *argv);
// At ready: the queued attributes frozen at their values, the kept
// attribute-attributes given to their attributes.
void applyPendingAttributeState(t_jbox *b);
// A box freed before it was ready lets go of what it queued.
void dropPendingAttributeState(t_jbox *b);

// What a box writes about its attributes beyond their values: its own
// attributes, the names of the frozen ones and the attribute-attributes
// saved per attribute. Each is written once, at the place of the key the
// box was made with, else in that order after the class attributes.
struct AttributeState {
    t_dictionary *instance = nullptr;
    std::vector<t_symbol *> frozen;
    t_dictionary *saved = nullptr;
    AttributeState() = default;
    AttributeState(const AttributeState &) = delete;
    AttributeState &operator=(const AttributeState &) = delete;
    ~AttributeState();
};

// The font of a box follows its patcher's until it is set otherwise: at
// the patcher's value it holds its default. attrObject is the box's
// attribute of that name when the caller has found it already, else null.
bool boxInheritsFromPatcher(t_jbox *b, t_symbol *attr, t_object *attrObject = nullptr);
// jbox_isdefaultattribute, with the attribute of that name the box answers
// with (object_attr_get) found already: a save asks it for every box.
bool attributeAtDefault(t_object *x, t_symbol *name, t_object *attr);

// One save's answers about a box's attributes: each attribute is found once
// and each attribute-attribute the save reads ("frozen", "instanceattr",
// "save", ...) is asked once, where a save asked each of them several
// times for every attribute. A save adds and changes no attribute, so the
// answers hold while it runs; they are made afresh for the next. On the
// main thread the answers of an attribute many boxes share are also kept
// across boxes and saves, until anything changes attribute state.
class AttributeFacts {
public:
    // The lists of the facts of the box written before on this thread are
    // taken over, emptied, rather than made again for every box.
    explicit AttributeFacts(t_jbox *b);
    ~AttributeFacts();
    AttributeFacts(const AttributeFacts &) = delete;
    AttributeFacts &operator=(const AttributeFacts &) = delete;
    t_jbox *box() const { return b_; }
    // The attribute of that name as the box answers for it, or null.
    t_object *attribute(t_symbol *name) { return entryOf(name).attr; }
    bool frozen(t_symbol *name) { return ask(name, kFrozen); }
    bool autofrozen(t_symbol *name) { return ask(name, kAutofrozen); }
    bool instanceAttr(t_symbol *name) { return ask(name, kInstanceAttr); }
    // Marked to be saved with the box.
    bool saved(t_symbol *name) { return ask(name, kSave); }
    // Its attribute-attributes are saved with it.
    bool savesAttrAttrs(t_symbol *name) { return ask(name, kAttrAttrSave); }
    // The box's attribute names as object_attr_getnames gives them, null
    // when it gives none; asked again only after attribute state changed.
    const std::vector<t_symbol *> *attributeNames();
    // The same names without the class attributes known to carry no saved
    // state (neither frozen, autofrozen, the box's own, saved, nor saving
    // their attribute-attributes): a save finds nothing to write for them.
    const std::vector<t_symbol *> *namesThatMayCarryState();
    // The names of the attributes in the box's own table.
    const std::vector<t_symbol *> &ownNames();
    // jbox_isdefaultattribute of the box.
    bool atDefault(t_symbol *name);
    t_class *boxClass();
    // The keys the box was read with (keptKeys), looked up once.
    t_dictionary *kept();

    enum Which { kFrozen, kAutofrozen, kInstanceAttr, kSave, kAttrAttrSave, kWhichCount };

    struct Entry {
        t_symbol *name;
        t_object *attr;
        int8_t known[kWhichCount]; // -1 not asked yet, else the answer
        // Taken from the class's row before it was first asked for: what a
        // first question finds only while the attribute state counter stays
        // at the row's, held in sharedGeneration until then (see entryOf).
        bool fromRow;
        // The answers kept for attr across boxes (main thread only), valid
        // while the attribute state counter is at sharedGeneration.
        int8_t *shared;
        uint64_t sharedGeneration;
        // What the class's kept answers of the name were when the entry was
        // found (null: none kept), while the counter is at
        // classAnswersGeneration; unknown while that is 0.
        const void *classAnswers = nullptr;
        uint64_t classAnswersGeneration = 0;
    };

private:
    // Inline: a save asks 40 questions a box, nearly all about the name
    // asked last or the next one.
    Entry &entryOf(t_symbol *name) {
        size_t k = last_;
        const size_t count = entries_.size();
        if (k >= count || entries_[k].name != name) {
            // The save's loops go down the names in the order the entries
            // were made (the class's row is in the order of its names): the
            // entry after the last is looked at before the index.
            k = k + 1 < count && entries_[k + 1].name == name ? k + 1 : foundOrAdded(name);
            last_ = k;
        }
        Entry &e = entries_[k];
        if (e.fromRow) {
            // A row entry is what the first question would have found while
            // the counter stays put; after a change it is found as the first
            // question finds it now.
            if (tessel::object::attributeStateGeneration() != e.sharedGeneration) refoundRowEntry(e);
            e.fromRow = false;
        }
        return e;
    }
    // The number of the entry of a name neither asked last nor next: found
    // in the index, or made as a first question finds it.
    size_t foundOrAdded(t_symbol *name);
    // A row entry found again after the attribute state counter moved.
    void refoundRowEntry(Entry &e);
    // The entry of a name as a first question finds it now.
    Entry freshEntry(t_symbol *name);
    // The class's answers for the names in the row become the entries of
    // the names not asked about yet (see ClassAnswers).
    void takeClassRow(const std::vector<Entry> &row, const tessel::kernel::PointerIndex &rowIndex);
    // An answer known already is taken without a call.
    bool ask(t_symbol *name, Which which) {
        const int8_t known = entryOf(name).known[which];
        return known >= 0 ? known != 0 : askOf(name, which);
    }
    // The answer not known yet, asked.
    bool askOf(t_symbol *name, Which which);
    // The class's kept answers of the name asked about last, as its entry
    // found them, when the counter has not moved since: false to find them
    // afresh.
    bool keptClassAnswers(t_symbol *name, const void **answers) const;
    bool onMainThread();
    // The answers every box of the class shares for a class attribute the
    // box has no copy of, or null (see ClassAnswers).
    const int8_t *classAnswersOf(t_symbol *name, t_object **attr);

    t_jbox *b_;
    t_class *class_ = nullptr;
    t_dictionary *kept_ = nullptr;
    bool keptFound_ = false;
    int8_t onMainThread_ = -1; // asked at the first question
    std::vector<t_symbol *> names_;
    bool namesAnswered_ = false;
    uint64_t namesGeneration_ = 0;
    std::vector<t_symbol *> carriers_;
    bool carriersAnswered_ = false;
    uint64_t carriersGeneration_ = 0;
    std::vector<t_symbol *> own_;
    bool ownAnswered_ = false;
    std::vector<Entry> entries_;
    tessel::kernel::PointerIndex index_; // each name's entry
    size_t last_ = 0;                    // the entry asked for last: a save asks about one name several times in a row
};

void collectAttributeState(AttributeFacts &facts, bool imprint, AttributeState &state);
bool isAttributeStateKey(t_symbol *key);
// The keys isAttributeStateKey answers yes for.
const std::vector<t_symbol *> &attributeStateKeys();
void writeAttributeStateKey(AttributeState &state, t_symbol *key, t_dictionary *d);
// The held object's state an object box saves: "saved_object_attributes"
// (its saved attributes not at their defaults, frozen ones at their freeze
// values), "frozen_object_attributes" and "saved_attribute_attributes",
// each sorted by name and left out when empty.
void appendHeldObjectState(t_object *o, t_dictionary *d, bool imprint);
// Their reading: the frozen ones set and frozen at their values, the
// attribute-attributes given to the attributes the object has.
void restoreHeldObjectState(t_object *o, t_dictionary *d);
// "saved_object_attributes" and "frozen_object_attributes".
bool isHeldObjectStateKey(t_symbol *key);

// A whole save asks for the memory a box's save reads before it comes to
// the box, in steps: the box's record some boxes ahead, then, once that is
// in, what the record points to (its text field and text, its held object,
// its obex, its kept keys), then what the held object points to. Hints
// only: nothing is read but what an earlier step asked for.
void prefetchBoxRecord(t_object *box);
void prefetchBoxSaveReads(t_object *box);
// Once the held object's and the text field's headers are in: the held
// object's first inlet and outlet, the text field's obex.
void prefetchHeldObjectParts(t_object *box);
// Once the held object's first inlet and outlet are in: the obex the inlet
// holds, and the outlet after the first.
void prefetchHeldObjectObex(t_object *box);
// Whether each of the object box's class defaults is the value the box
// starts with (its fill white; not hidden, in the background, in the
// presentation, or ignoring clicks; no presentation rectangle), but for the
// patching rectangle, which a box read from a file has of its own.
bool objectBoxDefaultsAreStartingValues();
// jbox_processlegacydefaults of a box just allocated (whose attributes are
// its class's alone): while a file's boxes are made, what its class's table
// gives is read once per class.
void processLegacyDefaultsOfNewBox(t_object *box, t_dictionary *d);
bool isObjectBoxClass(const t_class *c);
// The dictionary a box keeps of the keys it was made with (written back as
// they were), or null.
t_dictionary *keptKeys(t_jbox *b);
// Where an object box keeps that dictionary in its own record, or null for
// a box of another class, which keeps it in its obex.
t_dictionary **keptSlotOf(t_jbox *b);
// Where an object box keeps its style inheritance table in its own record
// (owned; freed with the box), or null for a box of another class, which
// keeps it in its obex.
t_object **inheritTableSlotOf(const t_object *box);
// The text layout (fixwidth, linecount, presentation_linecount) a box
// defers until its "boxtextinfo" is asked for, while held.
struct DeferredTextInfo {
    t_atom_long values[3];
    bool held;
};
// Where an object box holds it in its own record, or null for a box of
// another class, whose layout the box layer keeps by the box's address.
DeferredTextInfo *deferredTextInfoSlotOf(const t_object *box);
// The "text" the box was made with, or null.
const char *keptText(t_jbox *b);
// Frees the text as written that "frozen_text" kept while "#N" arguments
// stood in the stored text, and empties the attribute.
void freeFrozenText(t_jbox *b);

// An object box a file holds makes its text field when something first
// asks for it (drawn, edited, measured, saved, its "textfield" read)
// rather than with the box: until then b_textfield is null and this bit
// of b_state says the field is owed.
constexpr uint8_t kTextFieldOwed = 0x80;
inline bool textFieldOwed(const t_jbox *b) { return (b->b_state & kTextFieldOwed) != 0; }
// The box's text field, made now, as the box would have made it, when it
// is owed; null for a box that has none.
t_object *boxTextField(t_jbox *b);
// The text colour an owed field takes when it is made (its starting
// colour unless the box was given one), kept as the field would keep it.
struct OwedTextColour {
    t_jrgba rgba{0, 0, 0, 1};
    bool given = false;
};
// Where an object box keeps it, or null for a box of another class.
OwedTextColour *owedTextColourSlotOf(const t_object *box);
// Sets the field's "textcolor" in the field's float precision.
void setTextFieldColour(t_object *field, const t_jrgba &rgba);
// What an object box sets on its text field once the field is made: the
// editing flags, and the margins its patcher gives.
void finishObjectBoxTextField(t_jbox *b);

// The object whose inlets and outlets the box shows: the held object when
// it holds one other than itself, else the box.
t_object *ioOwner(t_object *box);
// The same for a box known to be one.
t_object *ioOwnerOf(t_jbox *b);
// jbox_getinlet and jbox_getoutlet of a box known to be one, found live by
// the caller.
void *boxInletOf(t_jbox *b, t_atom_long n);
t_outlet *boxOutletOf(t_jbox *b, t_atom_long n);

// Whether the object's class has no inlet of its own (its inlet list then
// counts from 0).
bool noInletOfItsOwn(t_object *owner);
// The same of an owner the caller has found live (ioOwnerOf's).
bool liveOwnerHasNoInletOfItsOwn(t_object *owner);

// Tells the box's patcher (jpatcher_boxnotify) when it has one.
void tellPatcher(t_jbox *b, t_symbol *what);
// Stores a box state bit.
inline bool boxStateHas(const t_jbox *b, uint8_t bit) { return (b->b_state & bit) != 0; }

// The "text" a box writes: its stored atoms as text (the text as written
// when the patcher's arguments went into it), else its text field's text
// unless the field is not saved. False when there is none.
bool boxSavedText(t_jbox *b, std::string *out);
// The lines its text takes at its patching or presentation size (0 without
// a saved text field, or without a presentation size).
t_atom_long boxSavedLineCount(t_jbox *b, bool presentation);

// The box's text field shows its stored atoms, as jbox_updatetextfield
// does; `read` is a text they may have been read from (the box's kept
// text as it is made), which the field takes as it is when writing the
// atoms would give it back byte for byte. The box asks to be drawn unless
// `redraw` is false (a field made late, as the box is drawn).
void showStoredAtoms(t_jbox *b, const char *read, bool redraw = true);

// A set of an attribute of a box's text field, with the effects of
// object_attr_setvalueof: the text field class installs its own road for
// the sets nobody but the field can hear yet (the box layer sits below
// it); without one, object_attr_setvalueof. setTextFieldLong sets one long.
// setTextFieldLongs sets several longs in turn, as setTextFieldLong would
// each: the class's road asks the field's state once for all of them.
using TextFieldSet = t_max_err (*)(t_object *field, t_symbol *name, t_atom_long ac, t_atom *av);
struct FieldLong {
    t_symbol *name;
    t_atom_long value;
};
using TextFieldLongsSet = void (*)(t_object *field, const FieldLong *sets, int n);
void installTextFieldSet(TextFieldSet set, TextFieldLongsSet longs);
t_max_err setTextFieldAttribute(t_object *field, t_symbol *name, t_atom_long ac, t_atom *av);
t_max_err setTextFieldLong(t_object *field, t_symbol *name, t_atom_long value);
// object_attr_getlong(field, "dontsave"): the text field class installs
// its own read of the field's byte (a save asks every box's field); without
// one, object_attr_getlong.
using TextFieldDontsave = t_atom_long (*)(t_object *field);
void installTextFieldDontsave(TextFieldDontsave get);
t_atom_long textFieldDontsave(t_object *field);
void setTextFieldLongs(t_object *field, const FieldLong *sets, int n);
// object_attr_getfloat_array(field, "textcolor", 4, rgba), the same way: the
// class installs its own read of the field's colour (a save asks every
// box's); without one, or where it does not answer, the getter is asked.
using TextFieldColour = bool (*)(t_object *field, float rgba[4]);
void installTextFieldColour(TextFieldColour get);
void textFieldColour(t_object *field, float rgba[4]);

// The "boxatoms" getter: the stored text atoms, separators and dollar
// arguments as symbols.
t_max_err getBoxAtomsAttr(t_jbox *b, t_object *attr, t_atom_long *ac, t_atom **av);

// The box colour table: entry n (0..15) of the "color" attribute and
// message; any other n gives entry 0.
t_jrgba boxColorEntry(t_atom_long n);
// The "color" setter's reading of its atoms, which a box's making applies
// to its dictionary's value too: one number is a table entry, three or four
// are r g b (a); false for any other count.
bool boxColorFromAtoms(t_atom_long ac, const t_atom *av, t_jrgba *out);
// The font setters' rules, which a box's making applies to its dictionary's
// values too: a size from an oldest-form patcher converted, and raised to
// the smallest size; a face as a number or a word ("bold", "italic",
// "bold_italic"; any other word is regular), anything else refused.
double boxFontSizeByRule(t_jbox *b, double size);
bool boxFontFaceFromAtom(const t_atom *a, t_atom_long *face);

// "bpupdate": the held object's "pupdate" with the value, when it has one.
void *boxBpupdate(t_jbox *b, t_atom_long value);
// "boxdump": the box's name, class and background byte on the console.
void *boxDump(t_jbox *b);

// Gives the box's connected cords (into it, out of it, or both) the
// numbers their inlets and outlets now have.
void renumberBoxCords(t_object *box, bool inlets, bool outlets);
// "iosetup" (object or null: the held object): the first-inlet byte and the
// deliveries into the box after an object was put into it.
void *boxIosetup(t_jbox *b, t_object *object);
// "dynlet_begin" and "dynlet_end" bracket a change of the box's inlets or
// outlets; "dynlet_update" brings cords, order and drawing up to date.
void *boxDynletBegin(t_jbox *b);
void *boxDynletUpdate(t_jbox *b);
void *boxDynletEnd(t_jbox *b);

// The drag messages and drop-action handlers of every box.
void declareDragMessages(t_class *c);
// The view a drop onto the box is landing in, while the drop runs; else
// null.
t_object *boxDropView(t_object *box);

// "boxcontextmenu" (view): the menu of the box's own items next to it;
// the number of items (0: none, nothing shown).
t_atom_long boxContextmenu(t_jbox *b, t_object *view);
// The menu of the items, ids 1, 2, ... by position ("---" a separator
// that keeps its id); ticked may be null. Null when none can be made.
t_jpopupmenu *boxContextMenuMake(t_symbol *const *items, t_atom_long count, const bool *ticked);

// The view-hosting record ("jboxview") of boxes that show a patcher view.
// The class is registered once, by the first view-host box class.
void registerViewHostClass();
// The messages of a class declared with JBOX_VIEWHOST.
void declareViewHostMessages(t_class *c);
// Whether the key names one of the eight view-host attributes.
bool isViewHostKey(t_symbol *key);
// The eight, in the order they are saved.
const std::vector<t_symbol *> &viewHostKeys();
bool hasViewHostRecord(t_jbox *b);
// Writes one (or every) view-host attribute of a box with a record, with
// its current value, unless the dictionary has it already.
void appendViewHostAttribute(t_jbox *b, t_symbol *name, t_dictionary *d);
void appendViewHostAttributes(t_jbox *b, t_dictionary *d);
// A box that shows its view, or whose view-host attributes left their
// defaults, writes them all; a hidden one at its defaults writes none, so
// a file of subpatcher boxes reads and writes unchanged.
bool viewHostAttributesWorthWriting(t_jbox *b);
// Life cycle: the view-host values of the box dictionary are kept from
// jbox_new to jbox_ready, applied then (the object exists by then), and
// the record goes with the box.
void cacheViewHostAttributes(t_jbox *b, t_dictionary *d);
void finishViewHostRecord(t_jbox *b);
void dropViewHostRecord(t_jbox *b);
// jbox_notify's part for the view-host box: scroll bars and background.
void viewHostAttributeChanged(t_jbox *b, t_symbol *name);

// The box classes of this layer, registered by the patcher layer's set-up.
void objectBoxInitClass();
void bpatcherInitClass();
void jgraphicsTesterInitClass();
// The inspector's four preferences of `tessel`, defined once.
void inspectorPreferencesDefine();
void placeholderInitClass();
void subpatcherIoInitClasses();

// An object box's conversion of the older arguments (x, y, width, font,
// then the box text) into box keys.
void objectBoxFromLegacyArgs(t_dictionary *d, t_symbol *word, t_atom_long argc, t_atom *argv);

// The n atoms an attribute getter fills: the caller's when it gave at least
// that many, else a new block the caller frees; null when it gave too few,
// or there is no memory.
t_atom *getterAtoms(t_atom_long *ac, t_atom **av, t_atom_long n);

// Copies at most `limit` - 1 bytes of the text, never ending inside a
// UTF-8 sequence.
void copyCut(char *out, size_t limit, const char *text, size_t length);

} // namespace tessel::box
