// The value menu cell: the text of its current item with the up/down marker,
// and the font, style and item menus it opens on a press; a choice is sent
// as a one-atom value between the change messages. The modal menu may see
// the table or the cell deleted: both are held by safe pointers across it.
#include "dataview/ui/menu_cell.h"

#include <cmath>

#include "dataview/model/client_protocol.h"
#include "dataview/ui/dataview_component.h"
#include "dataview/ui/dataview_services.h"
#include "dataview/ui/label_cell.h"
#include "graphics/look_and_feel.h"
#include "graphics/popup_menu.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/translation.h"
#include "tessel/graphics/font.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"

namespace tessel::dataview {

namespace {

// Both offsets are added to the cell's indent, so the marker and the text move right together in
// an indented row.
constexpr int kMenuTextX = 18, kMenuMarkerX = 6;
// Item ids of the font menu. Favourite i gets 1000 + i, and the recent fonts start just after the
// fixed items. No item may use 0, which showCellMenu returns for no choice.
constexpr int kShowFonts = 1, kClearFont = 2, kFavouritesFrom = 1000, kAddFavourite = 2000;
constexpr double kItemHeightFactor = 1.6;

// Shared by all tables. While it is null, showCellMenu opens the popup itself.
CellMenuPresenter menuPresenter = nullptr;

} // namespace

void setCellMenuPresenter(CellMenuPresenter presenter) { menuPresenter = presenter; }

// Blocks until the menu closes. The cell is only used before the menu opens, to place it;
// afterwards only the table is touched, and only if it still exists.
int showCellMenu(DataViewComponent &owner, juce::Component &cell, juce::PopupMenu &menu, int currentIndex) {
    t_jrgba header{};
    // A result of 0 means the colour was found. Otherwise a null header is passed on instead of
    // the zeroed one.
    const bool coloured = jcolor_getcolor(gensym("inspector_menuheader"), &header, nullptr) == 0;
    // The menu is handed a bare pointer to this look, so the look has to stay in scope until the
    // menu has closed.
    auto look = ::jpopupmenu_setlookandfeel(menu, 0, coloured ? &header : nullptr);
    menu.setLookAndFeel(look.get());
    juce::Rectangle<int> target = cell.getScreenBounds();
    // With no current item the target shrinks to one pixel at the cell's lower left corner.
    if (currentIndex < 0) {
        target = juce::Rectangle<int>(target.getX(), target.getBottom(), 1, 1);
    } else {
        // Only the height is used; the width and the "X" are there because the call wants them.
        // With rows 22 high and current index 3, the target moves up by 2 + 3 * 22 = 68 pixels.
        int w = 0, h = 0;
        const int standard = int(std::lround(kItemHeightFactor * jfont_getsystemfontheight(0)));
        cell.getLookAndFeel().getIdealPopupMenuItemSize("X", false, standard, w, h);
        target = target.translated(0, -(2 + currentIndex * h));
    }
    juce::Component::SafePointer<juce::Component> table(&owner);
    owner.setMenuShowing(true);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int chosen = menuPresenter ? menuPresenter(menu, currentIndex)
                                     : menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(target));
#else
    // Without modal loops there is nothing to wait on, so the answer is 0 unless a presenter gives
    // one.
    const int chosen = menuPresenter ? menuPresenter(menu, currentIndex) : 0;
#endif
    if (table) owner.setMenuShowing(false);
    return chosen;
}

MenuCustomComponent::MenuCustomComponent(DataViewComponent &owner, int64_t flags, t_symbol *option)
    : DataTableComponent(owner, flags, option) {}

// Caches the cell's value as an index for shownText, which falls back on it when the client's menu
// names no current item. Other kinds of cell read their value afresh at each paint.
void MenuCustomComponent::refresh() {
    if (flags_ & kCellSymbol) current_ = owner_.cellValueAsInt(section_, position_, columnId_);
    repaint();
}

// Answers true even when openMenu had nothing to show.
bool MenuCustomComponent::startEditing() {
    openMenu();
    return true;
}

// While one menu is up the flag set by showCellMenu is on, so a press cannot open a second one.
void MenuCustomComponent::mouseDown(const juce::MouseEvent &) {
    if (!owner_.menuShowing() && isEnabled()) openMenu();
}

juce::String MenuCustomComponent::shownText() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    if (!c) return {};
    t_jdataview *dv = owner_.dataView();
    t_rowref row = owner_.rowIdAt(section_, position_);
    std::vector<t_atom> atoms(kMenuValueAtoms);
    if (flags_ & kCellSymbol) {
        const CellMenu m = cellMenu(dv, c->name, row, atoms.data());
        // cellMenu hands over the enabled array, and its caller frees it, even here where it isn't
        // read.
        sysmem_freeptr(m.enabled);
        const int64_t index = m.current >= 0 ? m.current : current_;
        // The index is checked against the count because current_ may date from an earlier, longer
        // menu.
        return index >= 0 && index < m.count ? kernel::toolkitText(atom_string(&atoms[size_t(index)])) : juce::String();
    }
    const int64_t n = cellValue(dv, c->name, row, kMenuValueAtoms, atoms.data());
    return n > 0 ? kernel::toolkitText(atom_string(atoms.data())) : juce::String();
}

void MenuCustomComponent::paint(juce::Graphics &g) {
    const bool selected = owner_.rowIsSelected(section_, position_);
    // Icon and plain cells are drawn entirely by the table, without marker or menu text.
    if (flags_ & kCellIconOrPlain) {
        owner_.paintCell(g, section_, position_, columnId_, getWidth(), getHeight(), selected);
        return;
    }
    const int indent = owner_.cellIndent(section_, position_, columnId_);
    const juce::Colour text = owner_.cellTextColour(section_, position_, columnId_, isEnabled());
    g.setColour(text);
    g.setFont(owner_.cellFont());
    g.drawText(shownText(), indent + kMenuTextX, 0, getWidth() - indent - kMenuTextX, getHeight(),
               juce::Justification::centredLeft, true);
    LabelCustomComponent::drawUpDownMarker(g, float(indent + kMenuMarkerX), float(getHeight()),
                                           juce::Colours::white.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    DataTableComponent::paint(g);
}

// The font flag is tested before the style flag, so a cell with both gets the font menu. A cell
// with neither gets the client's items.
void MenuCustomComponent::openMenu() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    if (!c) return;
    std::vector<t_atom> value(kMenuValueAtoms);
    const int64_t n = cellValue(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_), kMenuValueAtoms,
                                value.data());
    if (flags_ & kCellRangeOrFont) return openFontMenu(value.data(), n);
    if (flags_ & kCellModalEditor) return openStyleMenu(value.data(), n);
    openItemMenu();
}

// The write runs client code that may delete this cell or the table, so both are held by safe
// pointers, and nothing of the cell is refreshed once it is gone.
void MenuCustomComponent::sendChoice(const t_atom &choice) {
    juce::Component::SafePointer<juce::Component> self(this), table(&owner_);
    t_atom a = choice;
    owner_.beginCellChange(section_, position_, columnId_);
    owner_.writeCellAtoms(section_, position_, columnId_, 1, &a);
    if (table) owner_.endCellChange(section_, position_, columnId_);
    if (!self) return;
    refresh();
    repaint();
}

void MenuCustomComponent::openFontMenu(const t_atom *value, int64_t count) {
    DataViewServices &services = dataViewServices();
    t_symbol *current = count > 0 ? atom_getsym(value) : gensym("");
    // The current font is added before the recent list is read, so that the list below can already
    // include it.
    if (current && current->s_name[0] && services.addRecentFont) services.addRecentFont(current);
    const juce::String currentName = kernel::toolkitText(current ? current->s_name : "");
    juce::StringArray recent = services.recentFonts ? services.recentFonts() : juce::StringArray();
    juce::StringArray favourites = services.favouriteFonts ? services.favouriteFonts() : juce::StringArray();
    recent.sort(true);
    favourites.sort(true);
    juce::PopupMenu menu;
    menu.addItem(kShowFonts, translatedText("Show Fonts"), !(flags_ & kCellChoose));
    if (flags_ & kCellView) menu.addItem(kClearFont, translatedText("Clear"));
    menu.addSeparator();
    menu.addSectionHeader(translatedText("Recently Used") + ":");
    // The recent fonts take the ids after the fixed items: from 3 when Clear is present, otherwise
    // from 2.
    const int recentFrom = (flags_ & kCellView) ? 3 : 2;
    for (int i = 0; i < recent.size(); ++i) menu.addItem(recentFrom + i, recent[i], true, recent[i] == currentName);
    menu.addSeparator();
    menu.addSectionHeader(translatedText("Favorites") + ":");
    for (int i = 0; i < favourites.size(); ++i)
        menu.addItem(kFavouritesFrom + i, favourites[i], true, favourites[i] == currentName);
    if (currentName.isNotEmpty() && !favourites.contains(currentName)) {
        menu.addSeparator();
        char text[512];
        sprintf_tr(text, "Add %s to Favorites", current->s_name);
        menu.addItem(kAddFavourite, kernel::toolkitText(text));
    }
    juce::Component::SafePointer<juce::Component> self(this);
    const int chosen = showCellMenu(owner_, *this, menu, -1);
    if (!self || chosen <= 0) return;
    t_atom a;
    if (chosen == kShowFonts) {
        // Showing the font panel sends no value from here; the panel is given the client's target
        // objects. The array of them is freed here once the call returns.
        const FontTarget target = clientFontTarget(owner_.dataView());
        if (target.count > 0 && services.showFontPanel) services.showFontPanel(target.count, target.objects, target.extra);
        sysmem_freeptr(target.objects);
        return;
    }
    // The flag has to be tested too: without a Clear item, id 2 is the first recent font.
    if (chosen == kClearFont && (flags_ & kCellView)) {
        atom_setsym(&a, gensym(""));
    } else if (chosen == kAddFavourite) {
        if (services.addFavouriteFont) services.addFavouriteFont(current);
        return;
    } else if (chosen >= kFavouritesFrom && chosen - kFavouritesFrom < favourites.size()) {
        atom_setsym(&a, gensym(favourites[chosen - kFavouritesFrom].toRawUTF8()));
    } else if (chosen >= recentFrom && chosen - recentFrom < recent.size()) {
        atom_setsym(&a, gensym(recent[chosen - recentFrom].toRawUTF8()));
    } else {
        return;
    }
    sendChoice(a);
}

// Both services are needed, one to build the menu and one to turn the chosen id back into a style,
// so nothing opens if either is unset. The index stays -1 unless the builder sets it.
void MenuCustomComponent::openStyleMenu(const t_atom *value, int64_t count) {
    DataViewServices &services = dataViewServices();
    if (!services.buildStyleMenu || !services.styleForChoice) return;
    t_object *target = owner_.styleMenuTarget();
    t_symbol *current = count > 0 ? atom_getsym(value) : gensym("");
    juce::PopupMenu menu;
    int index = -1;
    if (!services.buildStyleMenu(target, current, menu, &index)) return;
    juce::Component::SafePointer<juce::Component> self(this);
    const int chosen = showCellMenu(owner_, *this, menu, index);
    if (!self || chosen <= 0) return;
    t_symbol *style = services.styleForChoice(target, chosen);
    if (!style) return;
    t_atom a;
    atom_setsym(&a, style);
    sendChoice(a);
}

void MenuCustomComponent::openItemMenu() {
    t_jcolumn *c = owner_.columnOf(columnId_);
    std::vector<t_atom> items(kMenuValueAtoms);
    const CellMenu m = cellMenu(owner_.dataView(), c->name, owner_.rowIdAt(section_, position_), items.data());
    // A menu of one item offers no choice, so it isn't opened; the enabled array still has to be
    // freed on this way out.
    if (m.count < 2) {
        sysmem_freeptr(m.enabled);
        return;
    }
    juce::PopupMenu menu;
    for (int64_t i = 0; i < m.count; ++i) {
        const char *text = atom_string(&items[size_t(i)]);
        // A separator uses up its index, so an id is always the item's index plus one: in "A",
        // "-", "B" the last has id 3.
        if (!std::strcmp(text, "-")) menu.addSeparator();
        else menu.addItem(int(i) + 1, kernel::toolkitText(text), !m.enabled || m.enabled[i], i == m.current);
    }
    // The menu has taken each item's state by now, so the array need not outlive the popup.
    sysmem_freeptr(m.enabled);
    juce::Component::SafePointer<juce::Component> self(this);
    const int chosen = showCellMenu(owner_, *this, menu, int(m.current));
    if (!self || chosen <= 0 || chosen > m.count) return;
    t_atom a;
    // A symbol cell sends the index, so id 3 becomes the integer 2. Other cells send the item's
    // own atom and so keep its type.
    if (flags_ & kCellSymbol) atom_setlong(&a, chosen - 1);
    else a = items[size_t(chosen - 1)];
    sendChoice(a);
}

} // namespace tessel::dataview
