// The File Preferences table: a toolkit table whose rows are the slots 1 to
// the viewer's row count. Cells that the viewer offers an editor for get a
// label that edits on double click (texts) or a toggle (the subfolders
// flag); their edits go back to the viewer as its value messages, which
// update the slots and refresh this table.
#include "app/file_preferences_window_view.h"

#include "app/file_preferences_window.h"
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "files/fourcc.h"
#include "tessel/kernel/memory.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace tessel::app {

namespace {

struct ColumnDefinition {
    const char *name;
    const char *label;
    int width, narrowest, widest;
    int flags;
};

constexpr int kPlain = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable;
// A column's position here fixes its id, since the constructor adds entry i under id i + 1 and
// columnName looks it up again with id - 1. Reordering the entries shifts the ids that the rest of
// the view compares with kSlot, kName, kPath and kRecursive.
const ColumnDefinition kColumns[] = {
    {"slot", "#", 35, 20, 100, kPlain},
    {"name", "Name", 120, 35, 250, kPlain | juce::TableHeaderComponent::appearsOnColumnMenu},
    {"path", "Path", 350, 35, 1000, kPlain},
    {"recursive", "Subfolders", 60, 20, 100, kPlain},
};

juce::Colour colourOf(const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// Falls back to the untranslated text when the lookup yields no symbol.
juce::String translated(const char *text) {
    t_symbol *s = symbol_tr(gensym(text));
    return tessel::kernel::toolkitText(s ? s->s_name : text);
}

// Ids start at 1, so id 2 gives "name"; an id outside 1 to 4 gives an empty string instead of
// reading past the table.
const char *columnName(int id) { return id >= 1 && id <= 4 ? kColumns[id - 1].name : ""; }

// The editor the viewer offers for a cell: 0 none, 1 check box, 2 text.
t_atom_long editorKind(t_object *viewer, int column, t_atom_long slot) {
    const char *selector = column == FilePreferencesView::kName        ? "name_rowcomponent"
                           : column == FilePreferencesView::kPath      ? "path_rowcomponent"
                           : column == FilePreferencesView::kRecursive ? "recursive_rowcomponent"
                                                                       : nullptr;
    if (!selector) return 0;
    t_atom_long kind = 0, options = 0;
    // The slot travels as a pointer-sized integer because object_method is untyped. The kind
    // starts at 0, so a viewer that writes nothing back leaves the cell without an editor.
    object_method(viewer, gensym(selector), reinterpret_cast<void *>(slot), &kind, &options);
    return kind;
}

bool flagOf(t_object *viewer, t_atom_long slot) {
    t_atom_long count = 0;
    t_atom value;
    object_method(viewer, gensym("getcellvalue"), gensym("recursive"), reinterpret_cast<void *>(slot), &count,
                  &value);
    // The count is tested first because the atom holds nothing meaningful until the viewer fills
    // it.
    return count > 0 && atom_getlong(&value) != 0;
}

} // namespace

FilePreferencesView::FilePreferencesView(t_object *viewer) : viewer_(viewer), table_("path slots", this) {
    ViewerLook look = viewerLook(viewer_);
    table_.setRowHeight(int(look.rowHeight));
    table_.setColour(juce::ListBox::backgroundColourId, colourOf(look.background));
    auto &header = table_.getHeader();
    for (int i = 0; i < 4; ++i) {
        const ColumnDefinition &c = kColumns[i];
        header.addColumn(translated(c.label), i + 1, c.width, c.narrowest, c.widest, c.flags);
    }
    header.setStretchToFitActive(true);
    table_.setMultipleSelectionEnabled(false);
    addAndMakeVisible(table_);
    // Sizing the view runs resized, which gives the table its bounds; the refresh comes last
    // because it needs the columns in place.
    setSize(400, 300);
    refresh();
}

// Detaches the table first, so that it cannot call back into this model while the view is being
// torn down.
FilePreferencesView::~FilePreferencesView() { table_.setModel(nullptr); }

// Brings the row count, selection and toolbars in line with the viewer. The earlier count is kept
// to detect growth: going from 8 rows to 9 scrolls to row index 8, while the first fill from 0
// stays at the top.
void FilePreferencesView::refresh() {
    int before = shownRows_;
    shownRows_ = getNumRows();
    table_.updateContent();
    // Rows that joined are shown.
    if (shownRows_ > before && before > 0) table_.scrollToEnsureRowIsOnscreen(shownRows_ - 1);
    t_atom_long selected = viewerSelected(viewer_);
    // Slots count from 1 and table rows from 0. The first true stops the table from scrolling to
    // the selection, which would undo the scroll above; the second drops any other selection.
    if (selected > 0) table_.selectRow(int(selected - 1), true, true);
    else
        table_.deselectAllRows();
    table_.repaint();
    updateCommands();
}

// Takes the row counted from 1, unlike the table callbacks, and returns null for an unknown column
// name or a cell without a component.
juce::Component *FilePreferencesView::cellComponent(const std::string &column, int row) {
    for (int id = 1; id <= 4; ++id) {
        if (column != columnName(id)) continue;
        // The table may hold a cell's component inside a frame of its own.
        juce::Component *c = table_.getCellComponent(id, row - 1);
        if (c && !dynamic_cast<juce::Label *>(c) && !dynamic_cast<juce::ToggleButton *>(c))
            c = c->getNumChildComponents() > 0 ? c->getChildComponent(0) : nullptr;
        return c;
    }
    return nullptr;
}

void FilePreferencesView::resized() { table_.setBounds(getLocalBounds()); }

int FilePreferencesView::getNumRows() { return int(viewerRows(viewer_)); }

void FilePreferencesView::paintRowBackground(juce::Graphics &g, int row, int, int, bool selected) {
    ViewerLook look = viewerLook(viewer_);
    // Selection wins over striping; otherwise row index 0 gets the background, 1 the stripe, and
    // so on.
    g.fillAll(colourOf(selected ? look.selected : (row % 2 ? look.stripe : look.background)));
}

void FilePreferencesView::paintCell(juce::Graphics &g, int row, int column, int width, int height, bool) {
    t_atom_long slot = row + 1;
    if (column == kRecursive || editorKind(viewer_, column, slot) != 0) return; // its component draws it
    ViewerLook look = viewerLook(viewer_);
    g.setColour(colourOf(look.text));
    g.setFont(juce::Font(tessel::kernel::toolkitText(look.fontName.c_str()), float(look.fontSize), juce::Font::plain));
    auto text = tessel::kernel::toolkitText(viewerCellText(viewer_, columnName(column), slot).c_str());
    auto justification = column == kSlot ? juce::Justification::centredRight : juce::Justification::centredLeft;
    // Leaves 4 pixels free on each side: a cell 120 wide draws its text in 112.
    g.drawText(text, 4, 0, width - 8, height, justification, true);
}

// The table passes ownership of the existing component in and takes it back through the return
// value. Each path must therefore either return that component or delete it, and a component of
// the wrong kind is replaced.
juce::Component *FilePreferencesView::refreshComponentForCell(int row, int column, bool,
                                                              juce::Component *existing) {
    t_atom_long slot = row + 1;
    t_atom_long kind = editorKind(viewer_, column, slot);
    if (kind == 1) {
        auto *toggle = dynamic_cast<juce::ToggleButton *>(existing);
        if (!toggle) {
            delete existing;
            toggle = new juce::ToggleButton();
            toggle->onClick = [this, toggle] {
                // The row is read at click time from the property set below, because the table
                // reuses components for other rows and a captured row would go stale.
                int at = int(toggle->getProperties()["row"]);
                // Sending the value can refresh the table and delete this toggle during its own
                // callback. Afterwards only locals are touched until the pointer proves the toggle
                // still exists.
                juce::Component::SafePointer<juce::ToggleButton> alive(toggle);
                sendValue(kRecursive, at, toggle->getToggleState(), {});
                // A read-only slot refuses the change: the box shows the
                // slot's flag, not the click.
                if (alive) alive->setToggleState(flagOf(viewer_, at + 1), juce::dontSendNotification);
            };
        }
        toggle->getProperties().set("row", row);
        // Set silently, so that showing the viewer's state does not count as a click and send the
        // value back.
        toggle->setToggleState(flagOf(viewer_, slot), juce::dontSendNotification);
        return toggle;
    }
    if (kind == 2) {
        auto *label = dynamic_cast<juce::Label *>(existing);
        if (!label) {
            delete existing;
            label = new juce::Label();
            // A single click is left to row selection, a double click opens the editor, and losing
            // focus keeps the typed text.
            label->setEditable(false, true, false);
            label->onTextChange = [this, label, column] {
                sendValue(column, int(label->getProperties()["row"]), false, label->getText());
            };
        }
        ViewerLook look = viewerLook(viewer_);
        label->setColour(juce::Label::textColourId, colourOf(look.text));
        label->setFont(juce::Font(tessel::kernel::toolkitText(look.fontName.c_str()), float(look.fontSize),
                                  juce::Font::plain));
        label->getProperties().set("row", row);
        label->setText(tessel::kernel::toolkitText(viewerCellText(viewer_, columnName(column), slot).c_str()),
                       juce::dontSendNotification);
        return label;
    }
    delete existing;
    return nullptr;
}

void FilePreferencesView::selectedRowsChanged(int lastRowSelected) {
    // No selection arrives as -1 and goes to the viewer as slot 0; row 0 becomes slot 1.
    viewerSelect(viewer_, lastRowSelected >= 0 ? lastRowSelected + 1 : 0);
    updateCommands();
}

namespace {

// The types the path cell takes: the viewer hands out a new block.
bool pathCellTakesFolders(t_object *viewer) {
    t_atom_long count = 0;
    t_fourcc *types = nullptr;
    char flag = 0;
    object_method(viewer, gensym("getcellfiletypes"), gensym("path"), &count, &types, &flag);
    bool folders = false;
    for (t_atom_long i = 0; i < count && types; ++i) folders = folders || types[i] == files::fourcc("fold");
    sysmem_freeptr(types);
    return folders;
}

} // namespace

// Accepts exactly one dragged item, which must be an existing folder, and only while the viewer
// lists folders among the path cell's types.
bool FilePreferencesView::isInterestedInFileDrag(const juce::StringArray &files) {
    if (files.size() != 1 || !pathCellTakesFolders(viewer_)) return false;
    return juce::File(files[0]).isDirectory();
}

void FilePreferencesView::filesDropped(const juce::StringArray &files, int x, int y) {
    if (!isInterestedInFileDrag(files)) return;
    // The drop position is relative to this view, while the row and column lookups expect table
    // coordinates.
    auto at = table_.getLocalPoint(this, juce::Point<int>(x, y));
    int row = table_.getRowContainingPosition(at.x, at.y);
    if (row < 0 || table_.getHeader().getColumnIdAtX(at.x) != kPath) return;
    // A drop needs the same text editor as typing does, so a path cell without one ignores it.
    if (editorKind(viewer_, kPath, row + 1) != 2) return;
    sendValue(kPath, row, false, files[0]);
}

void FilePreferencesView::updateCommands() {
    // The view has no parent while its constructor runs its first refresh, so finding no frame is
    // normal.
    if (auto *frame = findParentComponentOfClass<patcherview::PatcherFrameComponent>()) frame->refreshToolbars();
}

// Takes the row counted from 0 and sends slot row + 1 with a single atom. Only the subfolders
// column uses the flag; the other columns send the text as a symbol.
void FilePreferencesView::sendValue(int column, int row, bool flag, const juce::String &text) {
    t_atom value;
    if (column == kRecursive) atom_setlong(&value, flag ? 1 : 0);
    else
        atom_setsym(&value, gensym(text.toRawUTF8()));
    const char *selector = column == kName ? "name_setvalue" : column == kPath ? "path_setvalue" : "recursive_setvalue";
    object_method(viewer_, gensym(selector), reinterpret_cast<void *>(t_atom_long(row + 1)),
                  reinterpret_cast<void *>(t_atom_long(1)), &value);
}

} // namespace tessel::app
