// The window menu bar: the runtime's copy of the application bar for this
// window, updated before each menu opens, and folded into ">>" to stay on
// one line.
#include "patcherview/window_menu_bar.h"

#include <map>

#include "runtime/sysmenu_internal.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/object/object.h"
#include "tessel/kernel/symbol.h"

namespace tessel::patcherview {

namespace {

using runtime::SysMenuItem;

// Also the mark, together with the submenu pointer, by which the folded menu is recognised on the
// bar.
const std::u16string &overflowText() {
    static const std::u16string text = u">>";
    return text;
}

// Lets the free functions, which get only a window pointer, reach its model. The entries own
// nothing: the constructor adds them and the destructor takes them out.
std::map<void *, WindowMenuBarModel *> &modelsByWindow() {
    static std::map<void *, WindowMenuBarModel *> models;
    return models;
}

void freeOverflow(t_sysmenu *menu) { delete menu; }

// The key is cast straight to a component, so a window registered here must have been passed as a
// juce::Component pointer by the time its bar is refilled.
void fitAfterRefill(void *window) {
    auto it = modelsByWindow().find(window);
    if (it == modelsByWindow().end()) return;
    auto *component = static_cast<juce::Component *>(window);
    auto *document = dynamic_cast<juce::DocumentWindow *>(component);
    juce::Component *barComponent = document ? document->getMenuBarComponent() : nullptr;
    it->second->fit(component->getWidth(), dynamic_cast<juce::MenuBarComponent *>(barComponent));
}

} // namespace

WindowMenuBarModel::WindowMenuBarModel(void *window, t_object *windowObject)
    : window_(window), windowObject_(windowObject), source_(runtime::attachWindowMenuBar(window, nullptr)),
      overflow_(new t_sysmenu, freeOverflow) {
    if (source_) source_->addListener(this);
    modelsByWindow()[window] = this;
    runtime::setMenuBarRefilledHook(fitAfterRefill);
}

// The map entry goes first, so that a refill can no longer reach this model, and the listener is
// removed before the bar is detached.
WindowMenuBarModel::~WindowMenuBarModel() {
    modelsByWindow().erase(window_);
    if (source_) source_->removeListener(this);
    runtime::detachWindowMenuBar(window_);
}

t_sysmenu *WindowMenuBarModel::bar() const { return runtime::windowMenuBar(window_); }

juce::StringArray WindowMenuBarModel::getMenuBarNames() {
    return source_ ? source_->getMenuBarNames() : juce::StringArray();
}

// The index counts the bar's items, ">>" included. The update must come before the popup is built,
// or the popup would show the old item states.
juce::PopupMenu WindowMenuBarModel::getMenuForIndex(int index, const juce::String &name) {
    t_sysmenu *b = bar();
    if (!source_ || !b || index < 0 || size_t(index) >= b->items.size()) return {};
    // The application enables and greys the items for this window first.
    if (t_sysmenu *native = b->items[size_t(index)].submenu)
        if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing))
            object_method(app, gensym("updatemenu"), native);
    return source_->getMenuForIndex(index, name);
}

void WindowMenuBarModel::menuItemSelected(int itemId, int) {
    // A disabled item cannot be chosen from the toolkit's menu, so what
    // arrives here is processed as it is.
    if (itemId > 0 && itemId <= SYSMENU_MAXID) jmenu_process(itemId, windowObject_);
}

int WindowMenuBarModel::overflowIndex() const {
    t_sysmenu *b = bar();
    if (!b) return -1;
    for (size_t i = 0; i < b->items.size(); ++i)
        if (b->items[i].submenu == overflow_.get() && b->items[i].text == overflowText()) return int(i);
    return -1;
}

// The ">>" title counts like the others, and an exact fit is still one line: titles of 60, 50 and
// 40 fit in 150 but not in 149.
bool WindowMenuBarModel::needsTwoLines(int width, juce::MenuBarComponent *component) {
    t_sysmenu *b = bar();
    if (!b || !component) return false;
    int sum = 0;
    auto &lf = component->getLookAndFeel();
    for (size_t i = 0; i < b->items.size(); ++i)
        sum += lf.getMenuBarItemWidth(*component, int(i),
                                      juce::String(juce::CharPointer_UTF16(
                                          reinterpret_cast<const juce::CharPointer_UTF16::CharType *>(
                                              runtime::shownText(b->items[i].text).c_str()))));
    return sum > width;
}

// Takes the menu just left of ">>", adding ">>" first if needed. From File, Edit, View, Help the
// first call leaves File, Edit, View, ">>" with Help folded; the second puts View in front of
// Help, so the order is kept. The first menu never leaves the bar.
bool WindowMenuBarModel::moveOut() {
    t_sysmenu *b = bar();
    if (!b) return false;
    int at = overflowIndex();
    if (at < 0) {
        if (b->items.size() < 2) return false;
        overflow_->items.clear();
        SysMenuItem more;
        more.text = overflowText();
        more.submenu = overflow_.get();
        b->items.push_back(more);
        at = int(b->items.size()) - 1;
    }
    if (at < 2) return false; // fewer than two menus left on the bar
    SysMenuItem moved = b->items[size_t(at - 1)];
    // The cut is made in the moved item itself, so a long title stays short if the menu is moved
    // back.
    if (moved.text.size() > runtime::kItemTextUnits) moved.text.resize(runtime::kItemTextUnits);
    overflow_->items.insert(overflow_->items.begin(), moved);
    b->items.erase(b->items.begin() + (at - 1));
    return true;
}

bool WindowMenuBarModel::moveBack() {
    t_sysmenu *b = bar();
    const int at = overflowIndex();
    if (!b || at < 0 || overflow_->items.empty()) return false;
    b->items.insert(b->items.begin() + at, overflow_->items.front());
    overflow_->items.erase(overflow_->items.begin());
    // The insertion pushed ">>" one place right, hence the +1.
    if (overflow_->items.empty()) b->items.erase(b->items.begin() + at + 1);
    return true;
}

void WindowMenuBarModel::fit(int width, juce::MenuBarComponent *component) {
    t_sysmenu *b = bar();
    if (!b || !component) return;
    // A refilled bar no longer holds the ">>" menu; what was in it is back.
    if (overflowIndex() < 0) overflow_->items.clear();
    bool movedOut = false;
    // Ends with the bar still too wide when only one menu is left before ">>".
    while (needsTwoLines(width, component)) {
        if (!moveOut()) break;
        movedOut = true;
    }
    // Menus return only in a pass that folded none.
    if (!movedOut) {
        while (!needsTwoLines(width, component)) {
            if (!moveBack()) break;
            // The width is known only after the move, as the last menu back removes ">>" too. With
            // 200 available, a bar of 190 including a ">>" of 30 would become 215 on regaining a
            // last menu of 55, so that menu is folded again.
            if (needsTwoLines(width, component)) {
                moveOut();
                break;
            }
        }
    }
    menuItemsChanged();
}

} // namespace tessel::patcherview

// Uses the width passed in, where the refill hook reads the component's own; the height is
// ignored, as is a window without a model.
void jwind_fitmenubar(void *nativewindow, int width, int) {
    using namespace tessel::patcherview;
    auto it = modelsByWindow().find(nativewindow);
    if (it == modelsByWindow().end()) return;
    auto *document = dynamic_cast<juce::DocumentWindow *>(static_cast<juce::Component *>(nativewindow));
    juce::Component *barComponent = document ? document->getMenuBarComponent() : nullptr;
    it->second->fit(width, dynamic_cast<juce::MenuBarComponent *>(barComponent));
}
