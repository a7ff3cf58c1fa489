// The tabbed container of a patcher window: tab records and their views,
// rebuilding from the patcher's tab list, activation of the current tab,
// the menu tab "?", the tab bar's context menu and the bar's background.
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_tabbed_component.h"

#include "editing/controller_edits.h"
#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "patcher/patcher_record.h"
#include "patcher/patcher_services.h"
#include "tessel/app/translation.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/look_and_feel.h"

namespace tessel::patcherview {

namespace {

// A null view, or one without a patcher, gives null, so callers test the result before using it.
t_object *patcherOfTabView(t_object *view) {
    return view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
}

juce::Component *canvasOfTabView(t_object *view) {
    // The message writes its result through the address passed, so this starts as null and stays
    // null when there is no view or nothing is written.
    void *canvas = nullptr;
    if (view) object_method(view, gensym("patchercomponent"), &canvas);
    return static_cast<juce::Component *>(canvas);
}

// The entries of the patcher's tab list, in tab order.
std::vector<t_object *> tabListEntries(t_object *patcher) {
    std::vector<t_object *> out;
    t_jpatcher *p = patcher::asPatcher(patcher);
    if (!p || !p->tabs) return out;
    // The size is read once before the loop. Null items are skipped, so a position in the result
    // can be lower than the position in the list.
    for (t_atom_long i = 0, n = linklist_getsize(p->tabs); i < n; ++i)
        if (auto *e = static_cast<t_object *>(linklist_getindex(p->tabs, i))) out.push_back(e);
    return out;
}

} // namespace

// ---- tab records ----

PatcherTabRecord::PatcherTabRecord(t_object *owner, t_object *tab) : ownerView(owner), entry(tab) {
    // Compares the patcher shown by the frame's view with the one the entry names. When they are
    // the same, or the entry names none, the record borrows the frame's view; otherwise it makes a
    // view of its own, which the destructor frees.
    t_object *p = patcherOfTabView(owner);
    t_object *q = static_cast<t_object *>(object_attr_getobj(tab, gensym("tabpatcher")));
    if (p == q || !q) {
        tabView = owner;
    } else {
        // The tab's view shares the window of the frame's view.
        t_object *holder = nullptr;
        object_method(owner, gensym("getwind"), &holder);
        // The atoms are the patcher to show, then the symbol "jwind" with the window object after
        // it.
        t_atom args[3];
        atom_setobj(args, q);
        atom_setsym(args + 1, gensym("jwind"));
        atom_setobj(args + 2, holder);
        tabView = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 3, args));
        if (tabView) object_method(tabView, gensym("vis"));
    }
    // Asked for last, once tabView is settled. If the view could not be made, tabView is null and
    // so is the canvas, and the tab then has no content.
    tabCanvas = canvasOfTabView(tabView);
}

PatcherTabRecord::~PatcherTabRecord() {
    // The borrowed frame view must not be freed here, and a view made for the tab may already have
    // been freed elsewhere, hence the liveness test.
    if (tabView && tabView != ownerView && object::isLiveObject(tabView)) object_free(tabView);
    tabView = nullptr;
}

// ---- the tab button ----

PatcherTabBarButton::PatcherTabBarButton(const juce::String &name, juce::TabbedButtonBar &bar)
    : juce::TabBarButton(name, bar), menuTab_(name == "?") {
    if (menuTab_) setTriggeredOnMouseDown(true);
}

// The menu tab returns before the base class can select it. Any click on it, left or right, goes
// through the bar to PatcherTabbedComponent::popupMenuClickOnTab.
void PatcherTabBarButton::clicked(const juce::ModifierKeys &mods) {
    if (menuTab_) {
        owner.popupMenuClickOnTab(getIndex(), getButtonText());
        return;
    }
    juce::TabBarButton::clicked(mods);
}

// ---- the tab bar's context menu ----

TabbedButtonBarMouseListener::TabbedButtonBarMouseListener(PatcherTabbedComponent &tabbed, juce::TabbedButtonBar &bar)
    : tabbed_(tabbed), bar_(&bar) {
    // Lets the bar itself receive clicks on its empty part, not just its buttons. The listener
    // below is registered for nested children too, so a press on a tab button also reaches
    // mouseDown.
    bar.setInterceptsMouseClicks(true, true);
    bar.addMouseListener(this, true);
}

TabbedButtonBarMouseListener::~TabbedButtonBarMouseListener() {
    if (bar_) bar_->removeMouseListener(this);
}

// Through the patcher's editing controller, so that the change is undone
// like any other edit.
void TabbedButtonBarMouseListener::toggleShowRootPatcher() {
    t_object *p = patcherOfTabView(tabbed_.view());
    if (!p) return;
    t_atom value;
    // Writes the opposite of the current value: 0 becomes 1, anything else becomes 0. The
    // attribute is set directly when there is no controller or the controller returns an error.
    atom_setlong(&value, object_attr_getlong(p, gensym("showrootpatcherontab")) ? 0 : 1);
    auto *controller = static_cast<t_object *>(object_attr_getobj(p, gensym("controller")));
    if (!controller || jpatchercontroller_setpatcherattrvalue(controller, gensym("showrootpatcherontab"), 1, &value) !=
                           KERNEL_ERR_NONE)
        object_attr_setvalueof(p, gensym("showrootpatcherontab"), 1, &value);
}

void TabbedButtonBarMouseListener::mouseDown(const juce::MouseEvent &e) {
    if (!e.mods.isPopupMenu()) return;
    t_object *p = patcherOfTabView(tabbed_.view());
    if (!p) return;
    juce::PopupMenu menu;
    char text[256] = "";
    sprintf_tr(text, "Show Root Patcher on Tab");
    menu.addItem(1, tessel::kernel::toolkitText(text), true, object_attr_getlong(p, gensym("showrootpatcherontab")) != 0);
    // The menu runs a modal loop during which the container, and this listener with it, can be
    // deleted. The local pointer shows whether the bar survived before any member is used again.
    // Item 1 is the toggle, since 0 means the menu was dismissed.
    juce::Component::SafePointer<juce::TabbedButtonBar> bar(bar_);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int choice = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(
        juce::Rectangle<int>(e.getScreenX(), e.getScreenY(), 1, 1)));
#else
    const int choice = 0;
#endif
    if (bar && choice == 1) toggleShowRootPatcher();
}

// ---- the container ----

PatcherTabbedComponent::PatcherTabbedComponent(t_object *view)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), view_(view) {
    setTabBarDepth(kTabBarDepth);
    setOutline(0);
    setIndent(0);
    object_method(view_, gensym("getwind"), &holder_);
    tabBarMouseListener_ = std::make_unique<TabbedButtonBarMouseListener>(*this, getTabbedButtonBar());
    getTabbedButtonBar().addComponentListener(this);
    // The desktop and the bar keep plain pointers to this object, so the destructor has to take
    // both registrations back.
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherTabbedComponent::~PatcherTabbedComponent() {
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    getTabbedButtonBar().removeComponentListener(this);
    tabBarMouseListener_.reset();
    // The tabs go before the records, so that the canvases are out of the container when the
    // records free their views.
    clearTabs();
    while (!records_.empty()) records_.pop_back();
}

PatcherTabRecord *PatcherTabbedComponent::recordOfContent(juce::Component *content) const {
    // A canvas that has been deleted reads as null in its record, so a null content must be turned
    // away here or it would match such a record.
    if (!content) return nullptr;
    for (const auto &r : records_)
        if (r->tabCanvas.getComponent() == content) return r.get();
    return nullptr;
}

t_object *PatcherTabbedComponent::getCurrentTabObject() const {
    const int index = getCurrentTabIndex();
    PatcherTabRecord *r = index >= 0 ? recordOfContent(getTabContentComponent(index)) : nullptr;
    return r ? r->tabView : nullptr;
}

int PatcherTabbedComponent::findTabOfView(t_object *view) const {
    for (int i = 0; i < getNumTabs(); ++i)
        if (PatcherTabRecord *r = recordOfContent(getTabContentComponent(i)))
            if (r->tabView == view) return i;
    return -1;
}

void PatcherTabbedComponent::rebuildTabs() {
    TESSEL_ASSERT_MAIN_THREAD();
    t_object *patcher = patcherOfTabView(view_);
    if (!patcher) return;
    // Clearing and adding tabs changes the current tab on the way. While this flag is set,
    // currentTabChanged ignores those changes.
    const juce::ScopedValueSetter<bool> guard(rebuilding_, true);
    // Has to be read before clearTabs, after which there is no current tab to ask about.
    t_object *remembered = getCurrentTabObject();
    // Every record starts as stale and is cleared when its entry is met again. With records A, B,
    // C and a new list C, A, D, the views of A and C are kept, D is appended and B is erased. The
    // records end as A, C, D while the tabs read C, A, D, so a tab index must not be used to index
    // records_.
    for (auto &r : records_) r->stale = true;
    clearTabs();
    nextTabIndex_ = 0;
    for (t_object *entry : tabListEntries(patcher)) {
        t_symbol *name = object_attr_getsym(entry, gensym("tabname"));
        PatcherTabRecord *record = nullptr;
        for (auto &r : records_)
            if (r->entry == entry) {
                record = r.get();
                record->stale = false;
            }
        if (!record) {
            records_.push_back(std::make_unique<PatcherTabRecord>(view_, entry));
            record = records_.back().get();
        }
        // The false leaves ownership of the canvas with its view; the container must not delete
        // it.
        addTab(tessel::kernel::toolkitText(name ? name->s_name : ""), juce::Colours::transparentBlack,
               record->tabCanvas.getComponent(), false, nextTabIndex_);
        ++nextTabIndex_;
    }
    // Runs backwards because an erase shifts just the later records, which have been checked
    // already.
    for (size_t i = records_.size(); i-- > 0;)
        if (records_[i]->stale) records_.erase(records_.begin() + long(i));
    records_.shrink_to_fit();
    // The remembered view may have been freed with its record just above. It is compared as a
    // pointer and not used; when no tab shows it, the first tab is selected.
    const int keep = findTabOfView(remembered);
    // Selecting without a notice leaves the content in place: the toolkit
    // shows a tab's component only on a notified change, so the shown one
    // is set here by the same road.
    getTabbedButtonBar().setCurrentTabIndex(keep >= 0 ? keep : 0, true);
}

void PatcherTabbedComponent::activateCurrentTab() {
    const int index = getCurrentTabIndex();
    PatcherTabRecord *r = index >= 0 ? recordOfContent(getTabContentComponent(index)) : nullptr;
    // Falls back to the frame's own view when there is no current tab or its content has no
    // record.
    t_object *v = r ? r->tabView : view_;
    if (!v) return;
    object_method(v, gensym("activate"), reinterpret_cast<void *>(1));
    if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing))
        object_attr_setobj(app, gensym("activewindow"), holder_);
    // lastFocused is set by globalFocusChanged and reads as null once that component is deleted,
    // in which case the focus is left alone.
    if (r && r->lastFocused) r->lastFocused->grabKeyboardFocus();
}

void PatcherTabbedComponent::currentTabChanged(int, const juce::String &) {
    // A rebuild keeps the current tab without activating anything.
    if (inTabMenu_ || rebuilding_) return;
    activateCurrentTab();
    // The parent lays itself out again after the new tab's view has been activated.
    if (auto *parent = getParentComponent()) parent->resized();
}

void PatcherTabbedComponent::popupMenuClickOnTab(int index, const juce::String &name) {
    // The flag also stops a second "?" click from starting another menu while the first is still
    // being handled.
    if (inTabMenu_ || name != "?") return;
    PatcherTabRecord *r = recordOfContent(getTabContentComponent(index));
    if (!r) return;
    juce::TabBarButton *button = getTabbedButtonBar().getTabButton(index);
    const int previous = getCurrentTabIndex();
    long x = 0, y = 0;
    // The menu position is the button's lower left corner on the screen: a button at 100, 40 that
    // is 26 high gives 100, 66. Without a button it stays 0, 0.
    if (button) {
        const juce::Rectangle<int> b = button->getScreenBounds();
        x = b.getX();
        y = b.getBottom();
    }
    // Set before the "?" tab is selected and held until the previous tab is back, so neither
    // change activates a view.
    const juce::ScopedValueSetter<bool> guard(inTabMenu_, true);
    getTabbedButtonBar().setCurrentTabIndex(index, false);
    object_method(r->ownerView, gensym("tabmenu"), gensym(name.toRawUTF8()),
                  reinterpret_cast<void *>(x), reinterpret_cast<void *>(y));
    getTabbedButtonBar().setCurrentTabIndex(previous, false);
}

juce::Button *PatcherTabbedComponent::hiddenTabsButton() const {
    // Tab buttons are buttons as well, so they are ruled out by type; what is left is the bar's
    // own extra button.
    for (juce::Component *child : getTabbedButtonBar().getChildren())
        if (auto *button = dynamic_cast<juce::Button *>(child))
            if (!dynamic_cast<juce::TabBarButton *>(button) && button->isVisible()) return button;
    return nullptr;
}

void PatcherTabbedComponent::componentChildrenChanged(juce::Component &) {
    // The toolkit sets the button's action right after adding it.
    juce::Component::SafePointer<PatcherTabbedComponent> self(this);
    // The call runs later from the message loop, when the container may be gone, hence the safe
    // pointer.
    juce::MessageManager::callAsync([self] {
        if (self) self->hookHiddenTabsButton();
    });
}

void PatcherTabbedComponent::hookHiddenTabsButton() {
    if (juce::Button *button = hiddenTabsButton()) button->onClick = [this] { showHiddenTabsMenu(); };
}

juce::PopupMenu PatcherTabbedComponent::hiddenTabsMenu() const {
    juce::PopupMenu menu;
    const juce::TabbedButtonBar &bar = getTabbedButtonBar();
    const juce::StringArray names = bar.getTabNames();
    for (int i = 0; i < names.size(); ++i) {
        juce::TabBarButton *button = bar.getTabButton(i);
        // The bar hides the buttons that do not fit, so a visible button means the tab can be
        // reached without this menu.
        if (!button || button->isVisible() || names[i] == "?") continue;
        menu.addItem(i + 1, names[i], true, i == getCurrentTabIndex());
    }
    return menu;
}

void PatcherTabbedComponent::showHiddenTabsMenu() {
    juce::PopupMenu menu = hiddenTabsMenu();
    if (menu.getNumItems() == 0) return;
    juce::PopupMenu::Options options;
    if (juce::Button *button = hiddenTabsButton()) options = options.withTargetComponent(button);
    juce::Component::SafePointer<PatcherTabbedComponent> self(this);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int chosen = menu.showMenu(options);
#else
    const int chosen = 0;
#endif
    // The tabs can be rebuilt while the menu is open, so the choice is checked against the present
    // count. Item 4 selects tab index 3, and 0 means nothing was chosen.
    if (self && chosen > 0 && chosen <= getNumTabs()) setCurrentTabIndex(chosen - 1, true);
}

juce::TabBarButton *PatcherTabbedComponent::createTabButton(const juce::String &name, int) {
    return new PatcherTabBarButton(name, getTabbedButtonBar());
}

void PatcherTabbedComponent::globalFocusChanged(juce::Component *focused) {
    // Losing the focus altogether keeps the last remembered component, as does focus moving
    // outside the current tab's canvas.
    if (!focused) return;
    const int index = getCurrentTabIndex();
    juce::Component *content = index >= 0 ? getTabContentComponent(index) : nullptr;
    PatcherTabRecord *r = recordOfContent(content);
    if (r && (focused == content || content->isParentOf(focused))) r->lastFocused = focused;
}

void PatcherTabbedComponent::paint(juce::Graphics &g) {
    if (!uikit::programLookAndFeel()) return;
    const juce::Rectangle<int> bar = getTabbedButtonBar().getBounds();
    juce::Graphics::ScopedSaveState saved(g);
    // Moves the origin to the bar's corner, so the background is drawn from 0, 0 at the bar's
    // size; the saved state undoes the shift on return.
    g.setOrigin(bar.getPosition());
    uikit::TesselLookAndFeel::drawTabBackground(g, bar.getWidth(), bar.getHeight());
}

} // namespace tessel::patcherview
