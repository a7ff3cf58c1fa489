// Patcher toolbars: the item factory over a toolbar definition, the pin,
// the listener that reveals an unpinned toolbar when the mouse comes near
// its edge, the editor listener's customise menu, and the toolbar itself
// (its pinned state, its bounds shown and hidden, its sliding and the
// periodic refresh of its items' states).
//
// A pinned toolbar takes room; pinning or unpinning keeps the canvas's size
// and resizes the window around it. An unpinned toolbar (only for
// "patchereditor" toolbars, in the frame's mode 2) lies off the frame. Pin
// states come from the patcher's "...toolbarpinned" attributes and
// "toolbars_unpinned_last_save" (saved when its last view closed). Items are
// enabled by their command's "updatecommand" answer for the current view
// (every 333 ms while the window is active and no edit is open) and shown by
// the view's "toolbarcommandvisible"; a right click removes an item (unless
// in the "permanent" group) or adds one the patcher's kind hides, through
// "excludetoolbaritem" and "includetoolbaritem".
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_toolbar.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "editing/controller_edits.h"
#include "graphics/popup_menu.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_toolbar_item.h"
#include "patcherview/top_level_window.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/translation.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "uikit/look_and_feel.h"

namespace tessel::patcherview {

// ---- shared helpers ----

bool patchertoolbar_windowisactive(juce::Component *c) {
    // A null component and one whose top-level component is not a juce::TopLevelWindow both end in
    // false here, so a toolbar may ask before it sits in a window.
    auto *window = c ? dynamic_cast<juce::TopLevelWindow *>(c->getTopLevelComponent()) : nullptr;
    if (!window) return false;
    if (window->isActiveWindow()) return true;
    auto *tessel = dynamic_cast<TesselTopLevelWindow *>(window);
    // The application object is read from the symbol's s_thing, which can be null; the test of app
    // below then skips the attribute query and the last check decides.
    auto *app = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (tessel && app && object_attr_getobj(app, gensym("activewindow")) == tessel->windowObject()) return true;
    return toplevelwindow_isactivenonfloating(window);
}

std::unique_ptr<juce::Drawable> patchertoolbar_loadicon(t_symbol *name) {
    // Tested first, so an item without an icon name costs no search of the path.
    if (!name || !*name->s_name) return nullptr;
    // The name is UTF-8 already; it is looked up as it stands.
    char found[MAX_PATH_CHARS];
    // Works on a local copy because the search gets a writable buffer, and the same buffer then
    // goes with the path id into the absolute path. A name too long for it is cut to fit and stays
    // null-terminated.
    std::snprintf(found, sizeof found, "%s", name->s_name);
    t_pathid path = 0;
    t_fourcc type = 0;
    // Both path calls report success as 0; a non-zero answer ends the load with null.
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0) return nullptr;
    char full[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(path, found, full) != 0) return nullptr;
    const juce::File file(tessel::kernel::toolkitText(full));
    if (!file.existsAsFile()) return nullptr;
    return juce::Drawable::createFromImageFile(file);
}

juce::Colour toolbarColour(const char *name, juce::Colour fallback) {
    // Takes the colour's oncolor component by component, alpha included, so a translucent
    // definition stays translucent. A null name goes straight to the fallback.
    t_jcolor *c = name ? jcolor_lookup(gensym(name)) : nullptr;
    if (!c) return fallback;
    return juce::Colour::fromFloatRGBA(float(c->oncolor.red), float(c->oncolor.green), float(c->oncolor.blue),
                                       float(c->oncolor.alpha));
}

// ---- the margin item ----

PatcherToolbarMarginComponent::PatcherToolbarMarginComponent(PatcherToolbarComponent &)
    : juce::ToolbarItemComponent(kItemId, "margin", false) {}

bool PatcherToolbarMarginComponent::getToolbarItemSizes(int thickness, bool, int &preferred, int &minimum,
                                                        int &maximum) {
    // Equal preferred, minimum and maximum sizes keep the layout from stretching or squeezing the
    // margin: in a toolbar 34 thick it takes 34 along the length.
    preferred = minimum = maximum = thickness;
    return true;
}

// ---- the item factory ----

PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, t_symbol *name, int position)
    : toolbar_(toolbar), position_(position) {
    // A name that is no group fills the bottom toolbar alone; for the other three positions
    // barName stays null, entries_ stays empty and hasItems() answers false.
    t_symbol *barName = nullptr;
    if (t_toolbargroup *group = name ? toolbargroup_lookup(name) : nullptr) barName = toolbargroup_edge(group, position);
    else if (position == PatcherToolbarComponent::kBottom) barName = name;
    t_toolbar *bar = barName ? toolbar_lookup(barName) : nullptr;
    if (!bar || !bar->items) return;
    // Null list members are skipped, so an id counts the kept entries and not the list positions:
    // with a null at index 1, the member at index 2 gets id 2. The pointers are borrowed from the
    // definition; the factory frees none of them.
    for (t_atom_long i = 0, n = linklist_getsize(bar->items); i < n; ++i)
        if (auto *item = static_cast<t_toolbaritem *>(linklist_getindex(bar->items, i))) entries_.push_back(item);
}

int PatcherToolbarItemFactory::specialId(t_symbol *name) {
    if (!name) return 0;
    // The whole name is compared, so "--" is not taken for "-" and a name that merely starts with
    // a dash is an ordinary entry.
    const std::string_view s(name->s_name);
    if (s == "-") return kSeparator;
    if (s == " ") return kSpacer;
    if (s == "--") return kFlexibleSpacer;
    if (s == ":") return kColon;
    return 0;
}

bool PatcherToolbarItemFactory::vertical() const { return position_ >= PatcherToolbarComponent::kLeft; }

bool PatcherToolbarItemFactory::withMargins() const { return vertical() || toolbar_.frame().hasTabs(); }

t_toolbaritem *PatcherToolbarItemFactory::entry(int itemId) const {
    // Ids start at 1 and the vector at 0: id 3 gives entries_[2]. Zero, the negative special ids
    // and ids past the end give null.
    return itemId >= 1 && itemId <= int(entries_.size()) ? entries_[size_t(itemId - 1)] : nullptr;
}

void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids) {
    // One flag for each special id, so a definition with five separators still lists the separator
    // once. The index is -s - 1 (-1 goes to 0, -4 to 3), and the loop below turns it back with -(k
    // + 1).
    bool special[4] = {false, false, false, false};
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int s = specialId(entries_[i]->name);
        if (s == 0) ids.add(int(i) + 1);
        else special[-s - 1] = true;
    }
    for (int k = 0; k < 4; ++k)
        if (special[k]) ids.add(-(k + 1));
    if (vertical()) ids.add(PatcherToolbarMarginComponent::kItemId);
}

void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids) {
    // Unlike the list of all ids, this one is the actual row from end to end: it keeps the
    // definition's order, repeats a separator as often as it occurs and puts a margin at both
    // ends.
    if (withMargins()) ids.add(PatcherToolbarMarginComponent::kItemId);
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int s = specialId(entries_[i]->name);
        // The id -4 is made by no one: the toolkit leaves a gap for it.
        if (s != kColon) ids.add(s == 0 ? int(i) + 1 : s);
    }
    if (withMargins()) ids.add(PatcherToolbarMarginComponent::kItemId);
}

juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int itemId) {
    // Tested before entry() because the margin's id is a positive number too and would otherwise
    // be looked up as an entry. The toolbar that asked owns the returned component; juce::Toolbar
    // makes its own separators and spacers, so null for the negative ids is expected.
    if (itemId == PatcherToolbarMarginComponent::kItemId) return new PatcherToolbarMarginComponent(toolbar_);
    if (t_toolbaritem *e = entry(itemId)) return new PatcherToolbarItemComponent(toolbar_, itemId, e);
    return nullptr;
}

void PatcherToolbarItemFactory::refreshItems() {
    t_object *view = toolbar_.currentView();
    // Asked once for the whole pass, so the items of one toolbar can't disagree about the window.
    const bool active = patchertoolbar_windowisactive(&toolbar_);
    for (PatcherToolbarItemComponent *item : toolbar_.items()) {
        t_toolbaritem *e = item->entry();
        t_jcommand *c = e ? e->command : nullptr;
        // An item with neither command nor control stays enabled, and an open menu ticks an item
        // whatever its command's state says.
        bool enabled = true, ticked = item->menuOpen();
        if (c) {
            // The update call comes before c->state is read, so a state it changes shows in this
            // same pass.
            enabled = jcommand_callupdate(c, view) != 0;
            ticked = ticked || c->state != 0;
        } else if (e && e->control) {
            enabled = toolbaritem_isenabled(e, view) != 0;
        }
        // In an inactive window the items are disabled whatever their commands answer; this is how
        // the last refresh in updateState() greys them.
        item->setEnabled(active && enabled);
        // Toggle commands use the button's own toggle state, set without a notification so that a
        // refresh is not taken for a click. Other items keep a flag and repaint on a change alone,
        // since this runs several times a second.
        if (c && (c->flags & JCOMMAND_TOGGLE)) {
            item->setToggleState(ticked, juce::dontSendNotification);
        } else if (item->ticked != ticked) {
            item->ticked = ticked;
            item->repaint();
        }
        item->refreshCaption();
    }
}

// ---- the pin ----

PatcherToolbarPinComponent::PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar) : toolbar_(toolbar) {
    // The pin takes no keyboard focus, so a click on it leaves the focus where it was, for example
    // in a text being edited.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

void PatcherToolbarPinComponent::paint(juce::Graphics &g) {
    // Draws nothing unless the mode lets the pin work and the approach listener has found the
    // mouse over the toolbar, which it records in pinHighlight.
    if (!toolbar_.pinActive() || !toolbar_.pinHighlight) return;
    const float w = float(getWidth()), h = float(getHeight());
    juce::Path p;
    // The triangle's base lies on the toolbar's inner edge and its tip points to the outer one.
    // For the top toolbar, with a pin 14 wide and 7 high, the corners are (0,7), (14,7) and (7,0).
    switch (toolbar_.position()) {
    case PatcherToolbarComponent::kTop: p.addTriangle(0, h, w, h, w / 2, 0); break;
    case PatcherToolbarComponent::kBottom: p.addTriangle(0, 0, w, 0, w / 2, h); break;
    case PatcherToolbarComponent::kLeft: p.addTriangle(w, 0, w, h, 0, h / 2); break;
    default: p.addTriangle(0, 0, 0, h, w, h / 2); break;
    }
    const juce::Colour background = toolbarColour("toolbar_background_active", juce::Colour(0xff333333));
    // The colour depends on isMouseOver() at paint time, which is why mouseEnter() and mouseExit()
    // ask for a repaint.
    g.setColour(isMouseOver() ? toolbarColour("yellowpin", juce::Colour(0xffffd700))
                              : uikit::TesselLookAndFeel::brightened(background, 0.25f));
    g.fillPath(p);
}

void PatcherToolbarPinComponent::mouseEnter(const juce::MouseEvent &) {
    if (!toolbar_.pinActive()) return;
    repaint();
    char text[256] = "";
    // The caption names what a click would do, not the present state: a pinned toolbar offers
    // "Unpin toolbar".
    sprintf_tr(text, toolbar_.isPinned() ? "Unpin toolbar" : "Pin toolbar");
    caption_ = std::make_unique<ToolbarCaptionComponent>(
        this, tessel::kernel::toolkitText(text), getScreenBounds(), toolbar_.position(),
        toolbar_.frame().getScreenBounds(), toolbarColour("toolbar_background_active", juce::Colour(0xff333333)),
        toolbarColour("yellowpin", juce::Colour(0xffffd700)), false);
}

void PatcherToolbarPinComponent::mouseExit(const juce::MouseEvent &) {
    if (!toolbar_.pinActive()) return;
    repaint();
    dismissCaption();
}

void PatcherToolbarPinComponent::mouseDown(const juce::MouseEvent &e) {
    if (!toolbar_.pinActive()) return;
    // The caption goes first: its text is wrong once the state flips, and the new layout may move
    // the pin from under it.
    dismissCaption();
    // The new state is worked out once from this toolbar. With Alt down the others are set to that
    // same value instead of each being flipped: if this one is pinned and two others are not, the
    // click leaves them all unpinned. setPinned() ignores those already there.
    const bool pinned = !toolbar_.isPinned();
    if (e.mods.isAltDown()) {
        for (int p = 0; p < 4; ++p)
            if (PatcherToolbarComponent *t = toolbar_.frame().toolbar(p)) t->setPinned(pinned);
    } else {
        toolbar_.setPinned(pinned);
    }
}

// ---- the editor listener: the customise menu ----

class PatcherToolbarComponent::EditorMouseListener : public juce::MouseListener {
public:
    explicit EditorMouseListener(PatcherToolbarComponent &toolbar) : toolbar_(toolbar) {}
    void mouseDown(const juce::MouseEvent &e) override {
        if (!e.mods.isPopupMenu()) return;
        PatcherToolbarItemComponent *item = nullptr;
        // The click may land on a child deep inside an item, so the search climbs the parents
        // until it meets an item. Reaching the toolbar itself leaves item null, which means a
        // click on bare toolbar: entries can be added, none removed.
        for (juce::Component *c = e.eventComponent; c && c != &toolbar_; c = c->getParentComponent())
            if ((item = dynamic_cast<PatcherToolbarItemComponent *>(c))) break;
        toolbar_.showCustomiseMenu(item, e.getScreenPosition());
    }

private:
    PatcherToolbarComponent &toolbar_;
};

PatcherToolbarComponent::CustomiseChoices
PatcherToolbarComponent::customiseChoices(PatcherToolbarItemComponent *clicked) const {
    CustomiseChoices choices;
    // Empty choices mean that no menu appears; without a view there is nothing to ask which
    // entries are visible.
    t_object *view = currentView();
    if (!view) return choices;
    // A hosting owner other than a device's decides the toolbar itself.
    if (t_object *owner = static_cast<t_object *>(object_attr_getobj(view, gensym("owner"))))
        if (object_classname(owner) != gensym("loomowner")) return choices;
    if (clicked && clicked->entry() && !jcommandgroup_contains(gensym("permanent"), clicked->entry()->name))
        choices.removable = clicked->entry();
    // Walks the definition by id and not the items on screen, because a hidden entry can still
    // have its place in the definition. Separators and gaps are passed over.
    if (factory_)
        for (int id = 1; id <= factory_->numEntries(); ++id) {
            t_toolbaritem *e = factory_->entry(id);
            if (!e || PatcherToolbarItemFactory::specialId(e->name) != 0) continue;
            // The view is asked twice about the same entry, with 0 for whether it is allowed and
            // with 1 for whether it is shown. Allowed but not shown makes it addable; a yes to
            // both means it is there already.
            const bool allowed =
                object_method(view, gensym("toolbarcommandvisible"), e, reinterpret_cast<void *>(0)) != nullptr;
            const bool shown =
                object_method(view, gensym("toolbarcommandvisible"), e, reinterpret_cast<void *>(1)) != nullptr;
            if (allowed && !shown) choices.addable.push_back(e);
        }
    return choices;
}

void PatcherToolbarComponent::applyCustomiseChoice(const CustomiseChoices &choices, int choice) {
    t_object *view = currentView();
    // The patcher is fetched anew from the current view rather than kept from when the menu was
    // built, since the menu ran in between.
    t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
    if (!patcher) return;
    // Menu ids for adding start at 1, so choice 2 adds addable[1]. Anything that fits neither case
    // returns before the rebuild below.
    if (choice == kRemoveChoice && choices.removable)
        object_method(patcher, gensym("excludetoolbaritem"), choices.removable->name);
    else if (choice >= 1 && choice <= int(choices.addable.size()))
        object_method(patcher, gensym("includetoolbaritem"), choices.addable[size_t(choice - 1)]->name);
    else
        return;
    // The patcher has to be told first, as the rebuild should see the new choice; the frame then
    // lays out with the new items. The choices point to definition entries, not to item
    // components, so clearing the items doesn't harm them.
    rebuild();
    frame_.relayout();
}

namespace {

juce::String customiseLabel(t_toolbaritem *e, const char *format) {
    t_symbol *label = nullptr;
    // The label comes back through the pointer and stays null if the entry supplies none; the text
    // is then formed with an empty label.
    object_method(e, gensym("getlabel"), &label);
    char text[512] = "";
    sprintf_tr(text, format, label ? label->s_name : "");
    return tessel::kernel::toolkitText(text);
}

} // namespace

void PatcherToolbarComponent::showCustomiseMenu(PatcherToolbarItemComponent *clicked, juce::Point<int> mouse) {
    const CustomiseChoices choices = customiseChoices(clicked);
    if (!choices.removable && choices.addable.empty()) return;
    juce::PopupMenu menu;
    auto style = jpopupmenu_setlookandfeel(menu, 0, nullptr);
    if (choices.removable) menu.addItem(kRemoveChoice, customiseLabel(choices.removable, "Remove %s from Toolbar"));
    if (choices.removable && !choices.addable.empty()) menu.addSeparator();
    for (size_t i = 0; i < choices.addable.size(); ++i)
        menu.addItem(int(i) + 1, customiseLabel(choices.addable[i], "Add %s"));
    // Just outside the toolbar's inner edge, at the mouse along it.
    const juce::Rectangle<int> bar = getScreenBounds();
    juce::Rectangle<int> target;
    // The target starts one pixel outside the bar, so the menu doesn't cover it. For a top toolbar
    // spanning y 0 to 34, getBottom() is 34, the first row below it; the bottom and right toolbars
    // subtract 1 because their near edge belongs to the bar.
    switch (position_) {
    case kTop: target = {mouse.x, bar.getBottom(), 1, 1}; break;
    case kBottom: target = {mouse.x, bar.getY() - 1, 1, 1}; break;
    case kLeft: target = {bar.getRight(), mouse.y, 50, 1}; break;
    default: target = {bar.getX() - 1, mouse.y, 1, 1}; break;
    }
    // Messages are handled while the menu is open, and the window may close meanwhile; the safe
    // pointer turns null if this toolbar is deleted, and the choice is then dropped.
    juce::Component::SafePointer<PatcherToolbarComponent> self(this);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int choice = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(target));
#else
    const int choice = 0;
#endif
    if (self && choice != 0) applyCustomiseChoice(choices, choice);
}

// ---- the approach listener: unpinned toolbars come and go ----

class PatcherToolbarComponent::PatcherComponentMouseListener : public juce::MouseListener,
                                                               public juce::ComponentListener,
                                                               private juce::Timer {
public:
    // The mouse must still be near the edge after the show delay, so passing across it quickly
    // reveals nothing; the longer hide delay forgives a brief slip outside the area.
    static constexpr int kShowDelayMs = 150, kHideDelayMs = 400;

    explicit PatcherComponentMouseListener(PatcherToolbarComponent &toolbar) : toolbar_(toolbar) {
        // Listens to the frame's nested children as well, because mouse events over the canvas go
        // to those and not to the frame.
        toolbar_.frame().addMouseListener(this, true);
        toolbar_.frame().addComponentListener(this);
    }
    ~PatcherComponentMouseListener() override {
        // The listener must be taken off the frame before it dies. The toolbar's destructor frees
        // it while the toolbar's frame reference can still be used.
        stopTimer();
        toolbar_.frame().removeMouseListener(this);
        toolbar_.frame().removeComponentListener(this);
    }

    // The area near the toolbar's edge, in the frame's coordinates.
    juce::Rectangle<int> activationArea() const {
        PatcherFrameComponent &f = toolbar_.frame();
        const int t = toolbar_.thickness();
        // Grows the toolbar's present bounds by its thickness on every side. With a toolbar area
        // filling a frame 600 high, a hidden bottom toolbar lies at 600 to 634; grown it spans 566
        // to 668, so the last 34 pixels of the frame react.
        juce::Rectangle<int> area = f.getLocalArea(toolbar_.getParentComponent(), toolbar_.getBounds()).expanded(t);
        if (toolbar_.position() == kTop) {
            int extra = 0;
            // A hidden top toolbar lies higher by the height of bar 0, so that height is added
            // back. With a bar of 20 it sits at -54 to -20, grown -88 to 14, and with the 20 it
            // reaches down to 34. While shown, each of the three bars that counts extends the
            // area, so the mouse can move over them without starting a hide.
            if (!toolbar_.isShown()) extra = f.bar(0).counts() ? f.bar(0).getHeight() : 0;
            else
                for (int i = 0; i < 3; ++i) extra += f.bar(i).counts() ? f.bar(i).getHeight() : 0;
            area.setHeight(area.getHeight() + extra);
        }
        // Clipping to the frame grown by one thickness cuts off what lies further outside.
        return area.getIntersection(f.getLocalBounds().expanded(t));
    }

    bool applies() const { return toolbar_.frame().toolbarMode() == 2 && !toolbar_.isPinned(); }

    void check(const juce::MouseEvent &e) {
        // Movement is ignored during a slide, when the bounds are in between, and while a button
        // is down, so a drag towards the edge doesn't bring the toolbar in.
        if (!applies() || toolbar_.isSliding() || e.mods.isAnyMouseButtonDown()) return;
        const juce::Point<int> p = toolbar_.frame().getLocalPoint(nullptr, e.getScreenPosition());
        if (activationArea().contains(p)) {
            // Coming back inside cancels a pending hide. A single timer serves both directions and
            // showPending_ tells which one runs; a running timer is not restarted, so continued
            // movement doesn't put off the end of the delay.
            if (toolbar_.isShown()) stopTimer();
            else if (!isTimerRunning()) {
                showPending_ = true;
                startTimer(kShowDelayMs);
            }
        } else if (toolbar_.isShown() && !isTimerRunning() && !focusInside()) {
            // Reached when the toolbar is shown, no timer runs and the keyboard focus is neither
            // in the toolbar nor in one of the bars, so it doesn't leave while someone types
            // there.
            showPending_ = false;
            startTimer(kHideDelayMs);
        }
    }

    void mouseMove(const juce::MouseEvent &e) override { check(e); }
    void mouseEnter(const juce::MouseEvent &e) override {
        check(e);
        hover();
    }
    void mouseExit(const juce::MouseEvent &) override { hover(); }
    void componentMovedOrResized(juce::Component &, bool, bool wasResized) override {
        // A resized frame leaves a shown unpinned toolbar with bounds for the old size, so it
        // slides away. Resizes from the frame's own layout pass are excluded, or laying out would
        // itself hide the toolbar.
        if (wasResized && applies() && !toolbar_.frame().isLayingOut() && toolbar_.isShown())
            toolbar_.hideAnimated(kSlideMs);
    }

private:
    bool focusInside() const {
        if (toolbar_.hasKeyboardFocus(true)) return true;
        for (int i = 0; i < 3; ++i)
            if (toolbar_.frame().bar(i).hasKeyboardFocus(true)) return true;
        return false;
    }
    void hover() {
        // Uses the desktop's mouse position instead of the event, because entering and leaving
        // nested children also arrives here and says little about the toolbar as a whole.
        const bool over = toolbar_.getScreenBounds().contains(juce::Desktop::getMousePosition());
        if (over != toolbar_.pinHighlight) {
            toolbar_.pinHighlight = over;
            if (toolbar_.pin()) toolbar_.pin()->repaint();
        }
    }
    void timerCallback() override {
        // juce timers repeat; stopping first makes each delay fire once and lets check() start the
        // next.
        stopTimer();
        if (showPending_) {
            // The mouse may have left, or the window lost its activity, during the delay, so every
            // condition is tested again. check() does not cancel a pending show when the mouse
            // leaves; this test does that work.
            const juce::Point<int> p = toolbar_.frame().getLocalPoint(nullptr, juce::Desktop::getMousePosition());
            if (activationArea().contains(p) && !toolbar_.isShown() && toolbar_.isVisible() &&
                patchertoolbar_windowisactive(&toolbar_))
                toolbar_.showAnimated(kSlideMs);
        } else if (toolbar_.isShown() && toolbar_.shouldHide()) {
            // shouldHide() is asked at this late point so that a pin or a hold made during the
            // delay still keeps the toolbar.
            toolbar_.hideAnimated(kSlideMs);
        }
    }

    PatcherToolbarComponent &toolbar_;
    bool showPending_ = false;
};

// ---- the toolbar ----

PatcherToolbarComponent::PatcherToolbarComponent(PatcherFrameComponent &frame, int position)
    : frame_(frame), position_(position) {
    setStyle(juce::Toolbar::iconsOnly);
    setVertical(vertical());
    // Fixes the thickness alone; the length starts at 0 and comes from the bounds set later.
    if (vertical()) setSize(kThickness, 0);
    else setSize(0, kThickness);
    setWantsKeyboardFocus(false);
    setInterceptsMouseClicks(true, true);
    rebuild();
    approachListener_ = std::make_unique<PatcherComponentMouseListener>(*this);
    editorListener_ = std::make_unique<EditorMouseListener>(*this);
    addMouseListener(editorListener_.get(), true);
    const bool pinned = pinnedFromPatcher();
    // The state is stored directly, without setPinned(), so no layout change is announced to the
    // frame during construction. A toolbar without items keeps the initial pinned and shown state.
    if (pinned != pinned_ && hasItems()) pinned_ = shown_ = pinned;
}

PatcherToolbarComponent::~PatcherToolbarComponent() {
    // The timer and any slide are stopped first so that neither calls into a half-destroyed
    // toolbar; false leaves the bounds as they are. Each listener is detached before it is freed,
    // and the items go before the factory that made them.
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    removeMouseListener(editorListener_.get());
    approachListener_.reset();
    editorListener_.reset();
    pin_.reset();
    clear();
    factory_.reset();
}

t_object *PatcherToolbarComponent::currentView() const { return frame_.currentView(); }

bool PatcherToolbarComponent::hasItems() const { return factory_ && factory_->numEntries() > 0; }

void PatcherToolbarComponent::rebuild() {
    // Clearing and filling the toolbar lays it out again on the way.
    const juce::ScopedValueSetter<bool> guard(rebuilding_, true);
    t_object *view = currentView();
    t_symbol *id = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
    toolbarId_ = id ? id : gensym("");
    // The old items are removed while the factory that made them still exists; it is replaced in
    // the next step.
    clear();
    factory_ = std::make_unique<PatcherToolbarItemFactory>(*this, toolbarId_, position_);
    addDefaultItems(*factory_);
    if (hasItems()) {
        // The pin survives a rebuild and is made when first needed. It is raised again because the
        // new items were added as its siblings.
        if (!pin_) pin_ = std::make_unique<PatcherToolbarPinComponent>(*this);
        addAndMakeVisible(*pin_);
        pin_->toFront(false);
    } else {
        pin_.reset();
    }
    for (int i = 0; i < getNumItems(); ++i)
        if (juce::ToolbarItemComponent *c = getItemComponent(i)) c->setWantsKeyboardFocus(false);
    // Needed here because resized() skips the pin while rebuilding_ is set.
    placePin();
}

std::vector<PatcherToolbarItemComponent *> PatcherToolbarComponent::items() const {
    std::vector<PatcherToolbarItemComponent *> out;
    // The cast leaves out margins, separators and gaps, so callers such as the refresh see items
    // made from entries.
    for (int i = 0; i < getNumItems(); ++i)
        if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(getItemComponent(i))) out.push_back(item);
    return out;
}

PatcherToolbarItemComponent *PatcherToolbarComponent::findItem(t_symbol *entryName) const {
    // Symbols are unique for their text, so comparing pointers compares names. The first match
    // wins if a name occurs twice.
    for (PatcherToolbarItemComponent *item : items())
        if (item->entry() && item->entry()->name == entryName) return item;
    return nullptr;
}

void PatcherToolbarComponent::refreshItems() {
    if (factory_) factory_->refreshItems();
}

// The patcher's "<edge>toolbarpinned": 2 unpinned, other non-zero pinned,
// 0 undecided; undecided, the bit of the edge in the toolbars the patcher
// had unpinned when its last view closed.
bool PatcherToolbarComponent::pinnedFromPatcher() const {
    static const char *const attributes[] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned",
                                             "righttoolbarpinned"};
    // Both tables are indexed by position_ in the order bottom, top, left, right and must follow
    // the Position enum. A saved value of 9 is 8 + 1: bottom and left were unpinned, top and right
    // pinned.
    static const int unpinnedBits[] = {8, 2, 1, 4};
    // Reads the frame's own view, not the current tab's, so the pin state doesn't depend on which
    // tab is in front.
    t_object *view = frame_.view();
    t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
    if (!patcher) return true;
    const t_atom_long state = object_attr_getlong(patcher, gensym(attributes[position_]));
    if (state == 2) return false;
    if (state != 0) return true;
    const t_atom_long unpinned = object_attr_getlong(patcher, gensym("toolbars_unpinned_last_save"));
    return (unpinned & unpinnedBits[position_]) == 0;
}

bool PatcherToolbarComponent::countsAsPinned() const {
    // The frame's mode overrides the toolbar's own state without changing it: pinned_ is kept
    // through modes 0 and 1 and counts again in mode 2.
    switch (frame_.toolbarMode()) {
    case 0: return false;
    case 1: return true;
    default: return pinned_;
    }
}

bool PatcherToolbarComponent::pinActive() const { return frame_.toolbarMode() == 2; }

void PatcherToolbarComponent::setPinned(bool pinned) {
    if (pinned == pinned_ || !hasItems()) return;
    // The frame must hear of the change before pinned_ flips, while the old layout still holds,
    // and again afterwards through toolbarPinChanged(); this pair brackets the change.
    frame_.beginLayoutChange(this);
    pinned_ = shown_ = pinned;
    if (pin_) pin_->repaint();
    frame_.toolbarPinChanged(this);
}

bool PatcherToolbarComponent::shouldHide() const {
    const int mode = frame_.toolbarMode();
    return (mode == 0 || (mode == 2 && !pinned_)) && holdCount_ == 0;
}

juce::Rectangle<int> PatcherToolbarComponent::boundsFor(bool shownNow) const {
    const juce::Rectangle<int> area = frame_.toolbarArea();
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    switch (position_) {
    case kTop: {
        // The shown top toolbar starts below the tab bar when that reaches further down than the
        // area's top edge.
        if (shownNow) return {x, std::max(y, frame_.tabBarBottom()), w, kThickness};
        int up = kThickness;
        // A counting bar 0 pushes the hidden toolbar further up by its height: with a bar of 20 it
        // lies 54 above the area. activationArea() makes up for the same height, so the two must
        // change together.
        if (!shownNow && frame_.bar(0).counts()) up += frame_.bar(0).getHeight();
        return {x, y - up, w, kThickness};
    }
    // In an area of 800 by 600 at the origin the shown bottom toolbar is at y 566 and the hidden
    // one at y 600, directly past the edge. Left and right follow the same pattern along x.
    case kBottom: return shownNow ? juce::Rectangle<int>(x, y + h - kThickness, w, kThickness)
                                  : juce::Rectangle<int>(x, y + h, w, kThickness);
    case kLeft: return shownNow ? juce::Rectangle<int>(x, y, kThickness, h)
                                : juce::Rectangle<int>(x - kThickness, y, kThickness, h);
    default: return shownNow ? juce::Rectangle<int>(x + w - kThickness, y, kThickness, h)
                             : juce::Rectangle<int>(x + w, y, kThickness, h);
    }
}

bool PatcherToolbarComponent::isSliding() const {
    // The animator asks about a component it may move, hence not a const one.
    return juce::Desktop::getInstance().getAnimator().isAnimating(const_cast<PatcherToolbarComponent *>(this));
}

namespace {

void slideToolbar(juce::Component &c, juce::Rectangle<int> to, int durationMs) {
    auto &animator = juce::Desktop::getInstance().getAnimator();
    // A slide still running must be cancelled before the bounds are set, or it would go on moving
    // the toolbar away from them.
    if (durationMs <= 0) {
        animator.cancelAnimation(&c, false);
        c.setBounds(to);
        return;
    }
    // Full opacity, no proxy image, and a start speed of 3 falling to 0, so the toolbar sets off
    // fast and eases to a stop.
    animator.animateComponent(&c, to, 1.0f, durationMs, false, 3.0, 0.0);
}

} // namespace

void PatcherToolbarComponent::showAnimated(int durationMs) {
    // The flag changes as the slide begins, not when it ends, so isShown() gives the direction and
    // isSliding() whether it is still on the way.
    shown_ = true;
    setVisible(true);
    toFront(false);
    slideToolbar(*this, boundsFor(true), durationMs);
}

void PatcherToolbarComponent::hideAnimated(int durationMs) {
    // The toolbar stays visible in juce's sense and merely lies outside the area; the approach
    // listener relies on that when it tests isVisible() before a reveal.
    shown_ = false;
    slideToolbar(*this, boundsFor(false), durationMs);
}

bool PatcherToolbarComponent::transactionOpen() const {
    // Each link from view to patcher to controller may be missing, which counts as no open edit.
    t_object *view = currentView();
    t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
    auto *controller = patcher ? static_cast<t_object *>(object_attr_getobj(patcher, gensym("controller"))) : nullptr;
    return controller && editing::transactionDepth(controller) > 0;
}

void PatcherToolbarComponent::updateState() {
    const bool open = transactionOpen();
    if (isVisible() && patchertoolbar_windowisactive(this) && !open) {
        // A running timer is left alone; starting it again would push the next refresh back with
        // each call.
        if (!isTimerRunning()) startTimer(kRefreshMs);
        return;
    }
    // Reached when hidden from view, in an inactive window or during an open edit. Without an
    // edit, one more refresh shows the items disabled before the timer stops; after that it takes
    // another call of this method to start it.
    if (!open) refreshItems();
    if (shown_ && shouldHide() && hasItems()) hideAnimated(kSlideMs);
    stopTimer();
}

void PatcherToolbarComponent::timerCallback() {
    // Skips this tick but leaves the timer running, so refreshing resumes by itself once the edit
    // closes.
    if (transactionOpen()) return;
    refreshItems();
}

void PatcherToolbarComponent::paint(juce::Graphics &g) {
    const bool active = patchertoolbar_windowisactive(this);
    // lastWindowActive_ starts as false, so the first paint in an active window counts as a change
    // and gets the refresh timer going.
    if (active != lastWindowActive_) {
        lastWindowActive_ = active;
        // Painting only records the change; the state update runs after it.
        juce::Component::SafePointer<PatcherToolbarComponent> self(this);
        // The toolbar may be deleted before the message arrives, hence the safe pointer. The
        // refresh after updateState() brings the items up to date at once; the timer alone would
        // take 333 ms for its first tick.
        juce::MessageManager::callAsync([self] {
            if (self) {
                self->updateState();
                self->refreshItems();
            }
        });
    }
    g.fillAll(active ? toolbarColour("toolbar_background_active", juce::Colour(0xff333333))
                     : toolbarColour("toolbar_background_inactive", juce::Colour(0xff4a4a4a)));
}

void PatcherToolbarComponent::resized() {
    // While the items are being replaced, the toolkit's layout is enough: refreshing or placing
    // the pin would work on a half-filled toolbar, and rebuild() places the pin at its end.
    if (rebuilding_) {
        juce::Toolbar::resized();
        return;
    }
    // Sizing in the constructor arrives here before its own call of rebuild(), when there is no
    // factory yet.
    if (!factory_) rebuild();
    refreshItems();
    juce::Toolbar::resized();
    placePin();
}

void PatcherToolbarComponent::moved() { placePin(); }

// The pin sits at the inner edge, centred where the middle of the toolbar
// meets its items: a gap's middle, or the nearer edge of an item there.
void PatcherToolbarComponent::placePin() {
    if (!pin_) return;
    const int length = vertical() ? getHeight() : getWidth();
    const int middle = length / 2;
    int d = middle;
    for (int i = 0; i < getNumItems(); ++i) {
        juce::ToolbarItemComponent *c = getItemComponent(i);
        if (!c || !c->isVisible()) continue;
        const int start = vertical() ? c->getY() : c->getX();
        const int end = start + (vertical() ? c->getHeight() : c->getWidth());
        // The end is exclusive, so two touching items can't both claim the middle. If no visible
        // item covers it, d stays at the middle.
        if (middle < start || middle >= end) continue;
        // Take a toolbar 400 long, with its middle at 200. An ordinary item from 180 to 214 is 20
        // from its start and 14 from its end, so the pin goes to 214; a fixed gap from 190 to 230
        // puts it at 210, and a flexible gap leaves it at 200.
        const int id = getItemId(i);
        if (id == PatcherToolbarItemFactory::kFlexibleSpacer) d = middle;
        else if (id == PatcherToolbarItemFactory::kSpacer) d = (start + end) / 2;
        else d = middle - start < end - middle ? start : end;
        break;
    }
    // Half the pin's length is subtracted to centre it on d: for d of 214 a top pin starts at x
    // 207, and at y 27 in a toolbar 34 high, so its base meets the inner edge.
    switch (position_) {
    case kTop: pin_->setBounds(d - kPinLength / 2, getHeight() - kPinDepth, kPinLength, kPinDepth); break;
    case kBottom: pin_->setBounds(d - kPinLength / 2, 0, kPinLength, kPinDepth); break;
    case kLeft: pin_->setBounds(getWidth() - kPinDepth, d - kPinLength / 2, kPinDepth, kPinLength); break;
    default: pin_->setBounds(0, d - kPinLength / 2, kPinDepth, kPinLength); break;
    }
    pin_->toFront(false);
}

} // namespace tessel::patcherview
