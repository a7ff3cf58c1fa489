// The snapshot list view: the box "snapshotlistview" in the snapshot
// sidebar. Each patcher view that shows it holds a component with a
// SnapshotListBox whose one section, "Snapshots", has a row per snapshot of
// the box's "refobject" and a last row "New...". A row shows a triangle for
// the current snapshot (grey while the target's values still match it,
// orange once they changed), a circle for its embedding (filled when it is
// kept in the patcher) and its name. Actions that belong to the sidebar go
// to the box's owner, the "snapshotwindow"; edits of the list go to the
// target as edits of the sidebar, so they are undoable.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

#include "inspector/snapshots/snapshot_sidebar.h"
#include "box/box_making.h"
#include "kernel/toolkit_text.h"
#include "platform/document_opener.h"
#include "tessel/files/path.h"
#include "tessel/runtime/post.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/preferences.h"
#include "tessel/app/translation.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/command.h"
#include "tessel/object/object.h"
#include "uikit/snapshot_list_box.h"

namespace tessel::inspector {

namespace {

// A box made with these flags is handed to `newBoxFromDictionary` in `listviewNew`, so they apply
// to each list view from its creation.
constexpr int32_t kListViewFlags = JBOX_DRAWFIRSTIN | JBOX_NOBORDER | JBOX_GROWBOTH;
// Left edges of the columns, shared by painting and hit testing. A point with x below 42 is on the
// state triangle, 42 to 53 is the embedding circle, and 54 onwards is the name. `paintRow`,
// `paintIcons`, `click`, `mouseDown` and the rename label's left border use the same numbers, so
// moving one column means checking all of them.
constexpr int kRowHeight = 24, kStateIconRight = 42, kEmbedIconRight = 54;

class ListViewComponent;

struct t_snapshotlistview {
    // Has to stay the first member: the object system hands out a `t_object` pointer and
    // `asListView` casts that same address to this struct.
    t_jbox box;
    // A heap-allocated holder, made in `listviewNew` and deleted in `listviewFree`. The component
    // it watches belongs elsewhere; once that component is deleted the holder reads null by
    // itself, so `componentOf` finds nothing and a refresh does nothing.
    juce::Component::SafePointer<ListViewComponent> *component; // the one made last
    t_symbol *unused;
    t_symbol *fontname;
    double scrollpos;
    // Plain pointer that may outlive the object it names, which is why the code reads it through
    // `targetOf` and not directly.
    t_object *refobject; // the target
    t_object *owner;     // the sidebar
    // Indices of snapshots counted from 0, with -1 for none. `draggedrow` and `insertionindex` are
    // set during a drag and read back by `paintRow`. `insertionindex` may also be the count of
    // rows, one past the last row, meaning the drop is below them all.
    int32_t rowtoedit, draggedrow, insertionindex, lastselectedrow;
};

t_class *s_class = nullptr;
t_symbol *sym(const char *s) { return gensym(s); }

// Checks liveness before reading the object's class, then compares with the registered class.
// Null, dead or foreign objects give null, as does any call made before
// `snapshotlistview_initclass` has run, so the public functions can take whatever they are handed.
t_snapshotlistview *asListView(t_object *o) {
    return o && s_class && object::isLiveObject(o) && object_class(o) == s_class
               ? reinterpret_cast<t_snapshotlistview *>(o)
               : nullptr;
}

// Looks the target up afresh on each use. Deferred callbacks and menu choices can run after the
// target was freed, so a result should not be kept across a return to the message loop without a
// new check.
t_object *targetOf(t_snapshotlistview *x) {
    return x && x->refobject && object::isLiveObject(x->refobject) ? x->refobject : nullptr;
}

// Integer results and arguments travel through the untyped `object_method` as pointer-sized
// values, hence the casts by way of `intptr_t` in both directions.
t_atom_long askLong(t_object *o, const char *selector) { return t_atom_long(intptr_t(object_method(o, sym(selector)))); }
t_atom_long askLong(t_object *o, const char *selector, t_atom_long arg) {
    return t_atom_long(intptr_t(object_method(o, sym(selector), reinterpret_cast<void *>(intptr_t(arg)))));
}

// Zero means success, as `showInFolder` reads it. `name` is an output buffer, which the caller
// here makes `MAX_PATH_CHARS` long.
t_atom_long askFileInfo(t_object *target, int row, char *name, t_pathid *folder) {
    return t_atom_long(intptr_t(object_method(target, sym("getfileinfo"), reinterpret_cast<void *>(intptr_t(row)), name, folder)));
}

// Asks the target each time and caches nothing, so the number of rows follows the target. Without
// a live target the count is 0.
t_atom_long snapshotCount(t_snapshotlistview *x) {
    t_object *t = targetOf(x);
    return t ? askLong(t, "getnumsnapshots") : 0;
}

// A null symbol from the target becomes an empty string, so the callers can draw or edit the name
// without a check of their own.
std::string nameOf(t_object *target, t_atom_long i) {
    auto *s = static_cast<t_symbol *>(object_method(target, sym("getsnapshotname"), reinterpret_cast<void *>(intptr_t(i))));
    return s ? s->s_name : "";
}

// Looks up a colour of the current theme by name and falls back to the given one when the name
// isn't defined.
juce::Colour colourNamed(const char *name, juce::Colour fallback) {
    t_jrgba c{};
    if (jcolor_getcolor(gensym(name), &c, nullptr) != KERNEL_ERR_NONE) return fallback;
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// A message without atoms to the box's owner, the sidebar (its commands
// and its messages alike).
void toOwner(t_snapshotlistview *x, const char *selector) {
    // A sidebar that has already gone away makes the message a silent no-op.
    if (!x->owner || !object::isLiveObject(x->owner)) return;
    // Commands and plain messages are dispatched differently. If the owner has no command of this
    // name the selector is called directly with no arguments; otherwise it goes through the typed
    // call with zero atoms.
    if (object_getcommand(x->owner, sym(selector), nullptr) != KERNEL_ERR_NONE) {
        object_method(x->owner, sym(selector));
        return;
    }
    t_atom rv;
    object_method_typed(x->owner, sym(selector), 0, nullptr, &rv);
}

// Carries two integers to the target by way of the sidebar's send function. For example,
// "movesnapshot" with 1 and 3 moves the second snapshot to the fourth place.
void sendRowEdit(t_object *target, const char *selector, t_atom_long a, t_atom_long b) {
    snapshotsidebar_senddirect(target, sym(selector), reinterpret_cast<void *>(intptr_t(a)),
                               reinterpret_cast<void *>(intptr_t(b)));
}

// --- the model ---

class ListModel : public uikit::HierarchicalListBoxModel {
public:
    explicit ListModel(t_snapshotlistview *x) : x_(x) {}

    int getNumItems() override { return 1; }
    // The symbol merely serves as a non-null identity for the single section. The methods here
    // ignore the item they are given, and the code itself passes null for it in several calls, so
    // a second section would need those calls changed too.
    void *getItem(int) override { return sym("Snapshots"); }
    juce::String getItemName(void *) override { return juce::String::fromUTF8(str_tr("Snapshots")); }
    bool isItemOpen(void *) override { return true; }
    bool isItemExpanded(void *) override { return true; }
    bool hasHeader(void *) override { return true; }
    bool showsRowCount(void *) override { return false; }
    bool wrapsSelection() override { return false; }
    int getCollapsedRowLimit(void *) override { return 30; }
    // One more than the snapshots, for "New...". Three snapshots give four rows, 0 to 3, with
    // "New..." at 3. Without a target there are no rows at all, so nothing can be added to a
    // missing object.
    int getNumRows(void *) override { return targetOf(x_) ? int(snapshotCount(x_)) + 1 : 0; }
    int getRowHeight() override { return kRowHeight; }

    juce::Font getRowFont(void *, int) override {
        t_symbol *font = preferences_uifontname();
        return juce::Font(kernel::toolkitText(font ? font->s_name : ""), 13.0f, juce::Font::plain);
    }
    juce::Colour getHeaderBackground(void *, bool) override {
        return colourNamed("inspector_background", juce::Colours::white);
    }
    juce::Colour getHeaderTextColour(void *, bool) override { return juce::Colour(229, 229, 229); }
    // Rows alternate by the parity of their index. `paintHeader` borrows the colours of rows 1 and
    // 2 for its gradient, one odd and one even.
    juce::Colour getRowBackground(void *, int row, bool selected) override {
        if (selected) return colourNamed("inspector_selectedrow", kSelectedRow);
        return (row & 1) ? colourNamed("inspector_background", kOddRow) : colourNamed("refbar_stripe2", kEvenRow);
    }

    // The row just past the last snapshot. With no target the count is 0 and row 0 would pass this
    // test, so callers check `targetOf` as well wherever it matters.
    bool isNewRow(int row) { return row == int(snapshotCount(x_)); }

    bool paintRow(void *item, int row, juce::Graphics &g, int width, int height, bool selected) override {
        g.fillAll(getRowBackground(item, row, selected));
        t_object *target = targetOf(x_);
        g.setFont(getRowFont(item, row));
        g.setColour(kRowText);
        // The target may have died since the list last counted its rows; such a row gets its
        // background and nothing else.
        if (!target) return true;
        if (isNewRow(row)) {
            g.drawText(juce::String::fromUTF8(str_tr("New...")), kEmbedIconRight, 0, width - kEmbedIconRight, height,
                       juce::Justification::centredLeft, true);
        } else {
            paintIcons(g, target, row, height);
            g.drawText(juce::String::fromUTF8(nameOf(target, row).c_str()), kEmbedIconRight, 0,
                       width - kEmbedIconRight - 2, height, juce::Justification::centredLeft, true);
        }
        // Where a dragged row would go.
        const int n = x_->insertionindex, d = x_->draggedrow;
        // The mark is a 2-pixel line at the top of the row the dragged one would go before. It is
        // left out on the dragged row itself. An index equal to the number of rows matches no row,
        // so "New..." draws the line along its bottom edge instead.
        if (n >= 0) {
            g.setColour(juce::Colour(70, 130, 180));
            if (row == n && n != d) g.fillRect(0, 0, width, 2);
            if (isNewRow(row) && n == getNumRows(item)) g.fillRect(0, height - 2, width, 2);
        }
        return true;
    }

    bool paintHeader(void *item, juce::Graphics &g, int width, int height, bool) override {
        const juce::Colour top = getRowBackground(item, 1, false).brighter(0.1f);
        const juce::Colour bottom = getRowBackground(item, 2, false).darker(0.1f);
        g.setGradientFill(juce::ColourGradient(top, 0, 0, bottom, 0, float(height), false));
        g.fillAll();
        g.setColour(getHeaderBackground(item, false));
        g.fillRect(0, 0, width, 1);
        g.fillRect(0, height - 1, width, 1);
        t_symbol *font = preferences_uifontname();
        g.setFont(juce::Font(kernel::toolkitText(font ? font->s_name : ""), 15.0f, juce::Font::bold));
        g.setColour(getHeaderTextColour(item, false));
        g.drawText(getItemName(item), 26, 0, width - 26, height, juce::Justification::centredLeft, true);
        return true;
    }

    void rowClicked(void *, int row, const juce::MouseEvent &e) override {
        click(row, e.x, e.mods.isPopupMenu());
    }

    // What a click does depends on its column. On "New..." the column is ignored and a snapshot is
    // added. The state column restores through the owner, the embedding column flips the flag on
    // the target, and the name column selects or, for a popup click, opens the menu. A popup click
    // on either icon therefore acts like a plain one.
    void click(int row, int x, bool popup) {
        t_object *target = targetOf(x_);
        if (!target) return;
        if (isNewRow(row)) {
            toOwner(x_, "snapshotwindowaddsnapshot");
        } else if (x < kStateIconRight) {
            toOwner(x_, "doubleclicked");
        } else if (x < kEmbedIconRight) {
            // Reads the present flag and sends its opposite, so the click acts as a toggle.
            sendRowEdit(target, "setembedsnapshot", row, askLong(target, "getembedsnapshot", row) ? 0 : 1);
        } else if (!popup) {
            // Ends a rename that may be running: the attribute's setter refreshes the list, and
            // `getRowComponent` then collects the label's text.
            object_attr_setlong(&x_->box.b_ob, sym("rowtoedit"), -1);
            rowSelected(nullptr, row);
        } else {
            showRowMenu(row);
        }
    }

    // The row's menu: restore, snapshot, add, rename, delete, and the
    // folder of the snapshot's file.
    void showRowMenu(int row) {
        static const char *const items[] = {"Restore Snapshot", "Snapshot",        "Add Snapshot",
                                            "Rename Snapshot",  "Delete Snapshot", "Show in Folder"};
        // Item numbers start at 1 because JUCE reports 0 when the menu is dismissed without a
        // choice.
        juce::PopupMenu menu;
        for (int i = 0; i < 6; ++i) menu.addItem(i + 1, juce::String::fromUTF8(str_tr(items[i])));
        t_object *box = &x_->box.b_ob;
        // The menu answers later, when this model or the whole box may be gone. The callback
        // therefore captures the box and the row instead of `this`, and looks the box up again
        // through `asListView` before using it.
        menu.showMenuAsync(juce::PopupMenu::Options(), [box, row](int chosen) {
            t_snapshotlistview *x = asListView(box);
            if (!x || chosen <= 0) return;
            // Must stay in the same order as the first five menu items. Choosing item 4, "Rename
            // Snapshot", takes index 3, "renameselectedsnapshot". These messages carry no row and
            // leave it to the owner to know which snapshot is meant; only "Show in Folder" uses
            // the captured row.
            static const char *const messages[] = {"doubleclicked", "snapshotselected", "addsnapshot",
                                                   "renameselectedsnapshot", "deleteselectedsnapshot"};
            if (chosen <= 5) object_method(box, sym(messages[chosen - 1]));
            else showInFolder(targetOf(x), row);
        });
    }

    // A snapshot kept in a file of its own: its folder in the desktop's
    // file browser (by the workspace when there is one), started with an
    // argument vector, never through a shell.
    static void showInFolder(t_object *target, int row) {
        if (!target) return;
        char name[MAX_PATH_CHARS] = "";
        t_pathid folder = 0;
        if (askFileInfo(target, row, name, &folder) != 0) return;
        // With a workspace class registered, a temporary workspace object reveals the file itself
        // and is freed at once. Otherwise the code below opens just the folder, built from its id
        // and an empty file name.
        if (class_findbyname(sym("nobox"), sym("workspace"))) {
            if (auto *w = static_cast<t_object *>(object_new(sym("nobox"), sym("workspace")))) {
                object_method(w, sym("revealinfinder"), reinterpret_cast<void *>(intptr_t(folder)), name);
                object_free(w);
            }
            return;
        }
        char text[MAX_PATH_CHARS] = "";
        if (path_toabsolutesystempath(folder, "", text) != 0) return;
        int err = 0;
        if (!platform::openWithDesktop(text, &err)) object_error(target, "cannot show %s", text);
    }

    void rowDoubleClicked(void *, int row, const juce::MouseEvent &) override {
        if (targetOf(x_) && !isNewRow(row)) toOwner(x_, "snapshotwindoweditsnapshot");
    }
    // Records only real snapshots. Selecting "New..." or clearing the selection leaves the earlier
    // `lastselectedrow` in place.
    void rowSelected(void *, int row) override {
        if (row >= 0 && targetOf(x_) && !isNewRow(row)) x_->lastselectedrow = row;
    }
    void returnKeyPressed(void *, int row) override {
        if (!targetOf(x_)) return;
        // Return does what a click does at the left of the row: it adds on "New..." and restores
        // on a snapshot.
        toOwner(x_, isNewRow(row) ? "snapshotwindowaddsnapshot" : "doubleclicked");
    }
    void deleteKeyPressed(void *, int row) override {
        if (targetOf(x_) && row >= 0 && !isNewRow(row)) toOwner(x_, "deleteselectedsnapshot");
    }

    // The rename editor over the row being renamed.
    juce::Component *getRowComponent(void *, int row, bool selected, juce::Component *existing) override;

    // Sent once the list box is done with its rows: the change refreshes
    // the list.
    void finishRename(const juce::String &text) {
        t_object *target = targetOf(x_);
        const t_atom_long row = renameRow_;
        // Cleared before anything is sent, so one rename is delivered once. The row was read first
        // because the message still needs it.
        renameRow_ = -1;
        if (row < 0 || !target) return;
        t_symbol *name = gensym(text.toRawUTF8());
        // `getRowComponent` calls this in the middle of a list refresh, and the new name leads to
        // another one, so the edit is posted to the message loop. The target is checked again on
        // arrival, since it may be freed in between.
        juce::MessageManager::callAsync([target, row, name] {
            if (object::isLiveObject(target))
                snapshotsidebar_senddirect(target, sym("setsnapshotname"), reinterpret_cast<void *>(intptr_t(row)), name);
        });
    }

    // Not owned. The box outlives its components as far as this model is concerned; the model uses
    // it without a check.
    t_snapshotlistview *x_;
    // The snapshot whose name the label is editing, or -1. It is kept apart from the box's
    // `rowtoedit` because that one is already -1 by the time the finished text is collected.
    int renameRow_ = -1;
    juce::Component::SafePointer<juce::Label> label_; // owned by its row while it edits

private:
    void paintIcons(juce::Graphics &g, t_object *target, int row, int height) {
        const t_atom_long current = askLong(target, "getcurrentsnapshot");
        // Only the low byte of the attribute's value counts as the flag.
        const bool valid = (object_attr_getlong(target, sym("snapshotvalid")) & 0xFF) != 0;
        const juce::Colour grey(229, 229, 229);
        juce::Colour state = colourNamed("toolbar_disabled_inactive", juce::Colour(92, 92, 92));
        if (row == current) state = valid ? grey.darker(0.5f) : colourNamed("local_audiocolor", juce::Colour(240, 168, 64));
        // At the row height of 24 the triangle is about 10.7 wide and centred on x = 34, and the
        // circle has radius 4 around x = 48. Both stay inside their click columns.
        const float cy = height / 2.0f, s = height / 2.25f;
        juce::Path triangle;
        triangle.addTriangle(kStateIconRight - 8 - s / 2, cy - s / 2, kStateIconRight - 8 - s / 2, cy + s / 2,
                             kStateIconRight - 8 + s / 2, cy);
        g.setColour(state);
        g.fillPath(triangle);
        const float r = height / 6.0f, cx = (kStateIconRight + kEmbedIconRight) / 2.0f;
        g.setColour(juce::Colour(128, 128, 128));
        if (askLong(target, "getembedsnapshot", row)) g.fillEllipse(cx - r, cy - r, 2 * r, 2 * r);
        else g.drawEllipse(cx - r, cy - r, 2 * r, 2 * r, 1.0f);
    }
};

// The one-line editor over a row whose name is being edited. When its
// editor closes (Return keeps the text, Escape puts the old one back) the
// box's "rowtoedit" goes to -1, which refreshes the list and sends the
// label's final text.
class RenameLabel : public juce::Label {
public:
    explicit RenameLabel(t_snapshotlistview *x) : x_(x) {
        colourOf("inspector_texteditor_background", juce::Label::backgroundWhenEditingColourId);
        colourOf("inspector_selection", juce::TextEditor::highlightColourId);
    }
    void resized() override {
        juce::Label::resized();
        // The editor opens once the list box has given the label a parent and a size. Opening it
        // lays the label out again, so without the `isBeingEdited` test this would call itself; a
        // later resize merely lays out the open editor.
        if (getParentComponent() && !isBeingEdited()) showEditor();
    }
    // Once the label holds the final text, the rename ends.
    void editorAboutToBeHidden(juce::TextEditor *) override {
        juce::Component::SafePointer<RenameLabel> self(this);
        t_object *box = &x_->box.b_ob;
        // JUCE calls this before it copies the editor's text into the label, and ending the rename
        // deletes the label. Deferring lets the label take its final text and return from its own
        // method first. If the label or the box has gone by then, there is nothing left to end.
        juce::MessageManager::callAsync([self, box] {
            if (self && object::isLiveObject(box)) object_attr_setlong(box, sym("rowtoedit"), -1);
        });
    }

private:
    void colourOf(const char *name, int id) {
        t_jrgba c{};
        if (jcolor_getcolor(gensym(name), &c, nullptr) == KERNEL_ERR_NONE)
            setColour(id, juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha)));
    }
    t_snapshotlistview *x_;
};

// The list box owns the row component it is handed and gives it back as
// `existing`; one not handed back goes.
// The list box owns the row component it is handed and gives it back as
// `existing` each time it refreshes the row: the rename label stays while
// its row is still the one to edit, and once the rename has ended its
// final text goes to the target. Any other component handed back goes.
juce::Component *ListModel::getRowComponent(void *, int row, bool selected, juce::Component *existing) {
    t_object *target = targetOf(x_);
    // A row is edited only while it is both the requested one and selected. Losing the selection
    // thus ends the rename just as setting `rowtoedit` to -1 does.
    const bool editing = target && !isNewRow(row) && row == x_->rowtoedit && selected && x_->rowtoedit >= 0;
    // The null test matters: with no rename running `label_` is null too, and a null `existing`
    // would otherwise compare equal to it.
    if (existing && existing == label_.getComponent()) {
        if (editing && row == renameRow_) return existing;
        // Has to come before the delete below, as it reads the label's text. It sends to
        // `renameRow_`, not `row`, so a label handed back for a different row still renames the
        // snapshot it was opened for.
        finishRename(label_->getText());
    }
    delete existing;
    if (!editing) return nullptr;
    auto *label = new RenameLabel(x_);
    label->setFont(getRowFont(nullptr, row));
    label->setText(juce::String::fromUTF8(nameOf(target, row).c_str()), juce::dontSendNotification);
    label->setBorderSize(juce::BorderSize<int>(2, kEmbedIconRight, 2, 2));
    // A safe pointer, so it turns null when the list box deletes the label on its own, for
    // instance as the view closes.
    label_ = label;
    renameRow_ = row;
    return label;
}

// Reordering: a snapshot row dragged by its name goes before the row the
// pointer is released over; the row before which it would go is marked.
class ListViewComponent : public juce::Component {
public:
    explicit ListViewComponent(t_snapshotlistview *x)
        : x_(x), model_(std::make_unique<ListModel>(x)),
          list_(std::make_unique<uikit::SnapshotListBox>(model_.get(), [x] { return targetOf(x) != nullptr; })) {
        list_->setColour(juce::ListBox::backgroundColourId, juce::Colour(0, 0, 0).withAlpha(0.0f));
        list_->setRowHeight(kRowHeight);
        addAndMakeVisible(*list_);
        // Listens to the list and its nested children, since the rows receive the mouse events.
        // Event positions are therefore relative to whichever child was hit and have to be
        // converted to the list before `rowAt`.
        list_->addMouseListener(this, true);
    }
    ~ListViewComponent() override {
        // Teardown runs against the order of construction: stop listening, then drop the list,
        // then the model, because the list holds a raw pointer to the model.
        list_->removeMouseListener(this);
        list_.reset();
        model_.reset();
    }
    void mouseDown(const juce::MouseEvent &e) override {
        pressed_ = -1;
        const juce::MouseEvent in = e.getEventRelativeTo(list_.get());
        const int row = rowAt(in.getPosition());
        // Only the name column starts a drag, leaving the icon columns to their clicks. "New..."
        // can't be dragged.
        if (targetOf(x_) && row >= 0 && !model_->isNewRow(row) && in.x >= kEmbedIconRight && !e.mods.isPopupMenu())
            pressed_ = row;
    }
    void mouseDrag(const juce::MouseEvent &e) override {
        // Movement under 5 pixels still counts as a click, so a slightly shaky press doesn't
        // reorder anything.
        if (pressed_ < 0 || e.getDistanceFromDragStart() < 5) return;
        x_->draggedrow = pressed_;
        const int row = rowAt(e.getEventRelativeTo(list_.get()).getPosition());
        x_->insertionindex = row < 0 ? model_->getNumRows(nullptr) : row;
        list_->repaint();
    }
    void mouseUp(const juce::MouseEvent &e) override {
        // Tests `draggedrow` rather than `pressed_`: it is set only once the pointer has moved far
        // enough, so a plain click leaves here.
        const int d = x_->draggedrow;
        pressed_ = -1;
        if (d < 0) return;
        int r = rowAt(e.getEventRelativeTo(list_.get()).getPosition());
        // A release outside the rows counts as one on "New...", which puts the snapshot last.
        if (r < 0) r = model_->getNumRows(nullptr) - 1;
        bool moved = false;
        if (t_object *target = targetOf(x_); target && r != d) {
            // Taking the dragged row out shifts the later ones up by one. With four snapshots,
            // dragging 1 onto "New..." gives r = 4, which becomes 3, the last place. Dragging 3
            // onto 1 needs no correction and sends 3 and 1.
            if (r > d) --r;
            sendRowEdit(target, "movesnapshot", d, r);
            moved = true;
        }
        // Cleared before the repaint, so the insertion mark disappears with it, and also when
        // nothing was moved.
        x_->draggedrow = x_->insertionindex = -1;
        if (moved) list_->updateContent();
        list_->reselectAfterChange();
        list_->repaint();
    }
    void resized() override { list_->setBounds(getLocalBounds()); }
    void refresh() {
        // Rebuilding the content makes the list box ask for its row components again, which is the
        // step that opens and closes the rename label.
        list_->updateContent();
        list_->reselectAfterChange();
        list_->repaint();
    }
    uikit::SnapshotListBox &list() { return *list_; }
    ListModel &model() { return *model_; }

private:
    // The snapshot or "New..." row at the list's point; -1 elsewhere.
    int rowAt(juce::Point<int> p) {
        void *item = nullptr;
        int row = -1;
        bool header = false;
        // The list box counts flat rows, header included. `getItemForRow` turns such a row into
        // one counted within the section, and the header is refused.
        const int flat = list_->getRowContainingPosition(p.x, p.y);
        if (flat < 0 || !list_->getItemForRow(flat, item, row, header) || header) return -1;
        return row;
    }

    t_snapshotlistview *x_;
    std::unique_ptr<ListModel> model_;
    std::unique_ptr<uikit::SnapshotListBox> list_;
    int pressed_ = -1;
};

ListViewComponent *componentOf(t_snapshotlistview *x) { return x && x->component ? x->component->getComponent() : nullptr; }

void refresh(t_snapshotlistview *x) {
    if (ListViewComponent *c = componentOf(x)) c->refresh();
}

// --- the box ---

void *listviewNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    // Run on the new box to give its fields their starting values. The holder must exist before a
    // patcher view is made, because `listviewNewPatcherView` assigns through it unchecked.
    auto init = [](t_snapshotlistview *x) {
        x->component = new juce::Component::SafePointer<ListViewComponent>();
        x->unused = sym("");
        x->fontname = sym("");
        x->rowtoedit = x->draggedrow = x->insertionindex = x->lastselectedrow = -1;
    };
    return box::newBoxFromDictionary<t_snapshotlistview>(s_class, kListViewFlags, 0, argc, argv, init);
}

// Deletes only the holder, not the component it watches.
void listviewFree(t_snapshotlistview *x) {
    jbox_free(&x->box);
    delete x->component;
    x->component = nullptr;
}

void *listviewNotify(t_snapshotlistview *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
    return reinterpret_cast<void *>(intptr_t(jbox_notify(&x->box, s, msg, sender, data)));
}

void *listviewNewPatcherView(t_snapshotlistview *x, t_object *view) {
    auto *c = new ListViewComponent(x);
    *x->component = c;
    // Hands the new component to the patcher view; nothing in this box deletes it. The refresh
    // that follows fills it with the target's present rows.
    object_method(view, sym("setcontainedcomponent"), x, c);
    refresh(x);
    return nullptr;
}

void *nothing(t_snapshotlistview *) { return nullptr; }

// Shared by the box's own messages, which the row menu also sends. Both the box and the component
// drawn over it are repainted.
void *forwardTo(t_snapshotlistview *x, const char *selector) {
    toOwner(x, selector);
    jbox_redraw(&x->box);
    if (ListViewComponent *c = componentOf(x)) c->repaint();
    return nullptr;
}

void *doubleclickedMessage(t_snapshotlistview *x) { return forwardTo(x, "doubleclicked"); }
void *deleteselectedMessage(t_snapshotlistview *x) { return forwardTo(x, "deleteselectedsnapshot"); }
// The names on the two sides differ: the box takes "snapshotselected" while the owner is sent
// "snapshotwindowsnapshot". Renaming either needs a look at the menu's table and at this group.
void *snapshotselectedMessage(t_snapshotlistview *x) { return forwardTo(x, "snapshotwindowsnapshot"); }
void *addsnapshotMessage(t_snapshotlistview *x) { return forwardTo(x, "snapshotwindowaddsnapshot"); }
void *renameselectedMessage(t_snapshotlistview *x) { return forwardTo(x, "snapshotwindoweditsnapshot"); }

// Anything but an object as the first atom clears the target, which empties the list. The refresh
// is needed because every row depends on the target.
t_max_err refobjectSet(t_snapshotlistview *x, t_object *, t_atom_long ac, t_atom *av) {
    x->refobject = ac > 0 && av && atom_gettype(av) == ATOMTYPE_OBJ ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    refresh(x);
    return KERNEL_ERR_NONE;
}

// The switch for renaming. Setting a snapshot's index opens the label over that row if it is
// selected; -1, or no value, ends the rename and has the text sent.
t_max_err rowtoeditSet(t_snapshotlistview *x, t_object *, t_atom_long ac, t_atom *av) {
    x->rowtoedit = ac > 0 && av ? int32_t(atom_getlong(av)) : -1;
    refresh(x);
    return KERNEL_ERR_NONE;
}

t_max_err selectedGet(t_snapshotlistview *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc) != KERNEL_ERR_NONE || !*av) return KERNEL_ERR_OUT_OF_MEM;
    atom_setlong(*av, snapshotlistview_selected(&x->box.b_ob));
    *ac = 1;
    return KERNEL_ERR_NONE;
}

t_max_err selectedSet(t_snapshotlistview *x, t_object *, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) snapshotlistview_select(&x->box.b_ob, atom_getlong(av));
    return KERNEL_ERR_NONE;
}

} // namespace

// Gives the selected snapshot counted from 0, or -1 when there is no view, no selection, or the
// selection is the header or "New...". Callers can use any other result as a snapshot index
// directly.
t_atom_long snapshotlistview_selected(t_object *listbox) {
    ListViewComponent *c = componentOf(asListView(listbox));
    if (!c) return -1;
    void *item = nullptr;
    int row = -1;
    bool header = false;
    const int flat = c->list().getSelectedRow();
    if (flat < 0 || !c->list().getItemForRow(flat, item, row, header) || header) return -1;
    return c->model().isNewRow(row) ? -1 : row;
}

// Snapshot 2 is flat row 3. Does nothing while no component is showing, so a selection made then
// is not remembered.
void snapshotlistview_select(t_object *listbox, t_atom_long snapshot) {
    ListViewComponent *c = componentOf(asListView(listbox));
    if (!c) return;
    // Row 0 is the section's header.
    c->list().selectRow(int(snapshot) + 1);
    c->list().reselectAfterChange();
    c->list().repaint();
}

void snapshotlistview_refresh(t_object *listbox) { refresh(asListView(listbox)); }

void snapshotlistview_initclass() {
    if (s_class) return;
    t_class *c = class_new("snapshotlistview", M(listviewNew), M(listviewFree), int32_t(sizeof(t_snapshotlistview)),
                           nullptr, ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", sym("float64"), 0, "0 0 100 100");
    using V = t_snapshotlistview;
    // The attributes read and write the struct at these offsets, so a field's type has to agree
    // with the type named here. Only "refobject" and "rowtoedit" have setters that refresh the
    // list.
    class_addattr(c, attr_offset_new("fontname", sym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(V, fontname))));
    class_addattr(c, attr_offset_new("scrollpos", sym("float64"), 0, nullptr, nullptr, int32_t(offsetof(V, scrollpos))));
    class_addattr(c, attr_offset_new("refobject", sym("object"), 0, nullptr, M(refobjectSet),
                                     int32_t(offsetof(V, refobject))));
    class_addattr(c, attr_offset_new("owner", sym("object"), 0, nullptr, nullptr, int32_t(offsetof(V, owner))));
    class_addattr(c, attr_offset_new("rowtoedit", sym("int32"), 0, nullptr, M(rowtoeditSet),
                                     int32_t(offsetof(V, rowtoedit))));
    class_addattr(c, attr_offset_new("draggedrow", sym("int32"), 0, nullptr, nullptr, int32_t(offsetof(V, draggedrow))));
    class_addattr(c, attr_offset_new("insertionindex", sym("int32"), 0, nullptr, nullptr,
                                     int32_t(offsetof(V, insertionindex))));
    class_addattr(c, attr_offset_new("lastselectedrow", sym("int32"), 0, nullptr, nullptr,
                                     int32_t(offsetof(V, lastselectedrow))));
    // Has no field behind it: the getter and setter work on the list's live selection.
    class_addattr(c, attribute_new("selectedsnapshot", sym("long"), 0, M(selectedGet), M(selectedSet)));
    const struct {
        method fn;
        const char *name;
    } messages[] = {
        {M(listviewNotify), "notify"},
        {M(listviewNewPatcherView), "newpatcherview"},
        {M(nothing), "freepatcherview"},
        {M(nothing), "patcherview_vis"},
        {M(nothing), "patcherview_invis"},
        {M(doubleclickedMessage), "doubleclicked"},
        {M(deleteselectedMessage), "deleteselectedsnapshot"},
        {M(snapshotselectedMessage), "snapshotselected"},
        {M(addsnapshotMessage), "addsnapshot"},
        {M(renameselectedMessage), "renameselectedsnapshot"},
    };
    // Registered as untyped, so they are called with `object_method` and C arguments, as the row
    // menu does, not with atoms.
    for (const auto &m : messages) class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
    class_register(sym("box"), c);
    // Set last, once the class is complete. It is also the guard that makes a second call return
    // at once.
    s_class = c;
}

} // namespace tessel::inspector
