// A patcher toolbar's button: what its entry names (command, menu or
// control), its size on the toolbar, its recoloured icon, its caption, and
// what a press, a long press, a click and a drag do.
#include "kernel/toolkit_text.h"
#include "patcherview/patcher_toolbar_item.h"

#include <cmath>

#include "editing/drag_service.h"
#include "app/key_commands.h"
#include "kernel/main_thread.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcher_toolbar.h"
#include "tessel/app/jcolor.h"
#include "tessel/app/jmenu.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace tessel::patcherview {

namespace {

// A symbol can be null or hold an empty string. Both count as unset, so the fallbacks below
// (caption to label, patcher key to menu shortcut) treat the two cases alike.
bool entryIsNamed(t_symbol *s) { return s && *s->s_name; }

juce::String symbolString(t_symbol *s) { return entryIsNamed(s) ? tessel::kernel::toolkitText(s->s_name) : juce::String(); }

// A command's own colour: its first or its second shade; the second only
// when the colour has one.
bool commandShade(t_jcommand *c, bool first, juce::Colour &out) {
    // On false, out is left untouched, so each caller pairs the call with a fallback colour. A
    // null command, an unset colour name and a name that jcolor_lookup does not find all end this
    // way.
    if (!c || !entryIsNamed(c->color)) return false;
    t_jcolor *colour = jcolor_lookup(c->color);
    if (!colour) return false;
    // A colour flagged JCOLOR_FLAG_SOLID still gives its first shade. Asking for the second fails,
    // and iconColour then uses "toolbar_enabled_off".
    if (!first && (colour->flags & JCOLOR_FLAG_SOLID)) return false;
    const t_jrgba &v = first ? colour->oncolor : colour->offcolor;
    out = juce::Colour::fromFloatRGBA(float(v.red), float(v.green), float(v.blue), float(v.alpha));
    return true;
}

// The key that runs the command: the patcher key the key-command table
// gives it, else its menu shortcut as the menus show it. A thin space on
// either side of the key inside the parentheses.
juce::String keyCaptionSuffix(t_jcommand *command) {
    // itemText passes null for controls and for menus whose click merely opens them; the caption
    // then stays without a key.
    if (!command) return {};
    juce::String key;
    if (t_symbol *k = app::patcherKeyForCommand(command->message); entryIsNamed(k)) {
        key = tessel::kernel::toolkitText(k->s_name);
    } else {
        char text[64] = "";
        jcommand_shortcuttext(&command->shortcut, text, sizeof text);
        key = juce::String(text).trimStart(); // the menus' text begins with a tab
    }
    if (key.isEmpty()) return {};
    // For the key "n" the suffix is two ordinary spaces, "(", U+2009, "n", U+2009 and ")".
    const juce::String thin = juce::String::charToString(juce::juce_wchar(0x2009));
    return "  (" + thin + key + thin + ")";
}

} // namespace

PatcherToolbarItemComponent::PatcherToolbarItemComponent(PatcherToolbarComponent &toolbar, int itemId,
                                                         t_toolbaritem *entry)
    : juce::ToolbarItemComponent(itemId, {}, true), toolbar_(toolbar), entry_(entry) {
    TESSEL_ASSERT_MAIN_THREAD();
    t_symbol *icon = nullptr, *downIcon = nullptr;
    t_symbol *name = entry_ ? entry_->name : nullptr;
    // The name is tried as a command, then as a menu, then as a control, and the first match wins:
    // a name known both as a command and as a menu sets command_ and skips the menu branch. With
    // no match or no entry, the item has neither icon nor hosted component.
    if ((command_ = name ? jcommand_lookup(name) : nullptr)) {
        icon = command_->icon;
        downIcon = command_->downicon;
        dismissOnClick_ = (command_->flags & kHasState) != 0;
        if (command_->flags & kGlow) glow_ = std::make_unique<juce::GlowEffect>();
    } else if (t_jmenu *menu = name ? jmenu_lookup(name) : nullptr) {
        icon = menu->icon;
        downIcon = menu->downicon;
        dismissOnClick_ = true;
        // The menu opens on the press, unless a click runs its command and
        // only a long press opens it.
        if (!(menu->flags & JMENU_TOOLBAR)) setTriggeredOnMouseDown(true);
    } else if (t_jcontrol *control = name ? jcontrol_lookup(name) : nullptr) {
        // The class is looked up before object_new, so an unregistered control class leaves
        // controlObject_ null and the item empty.
        if (class_findbyname(gensym("nobox"), control->classname))
            controlObject_ = static_cast<t_object *>(object_new(gensym("nobox"), control->classname, this, control));
        if (controlObject_) {
            void *made = nullptr;
            // The control object hands its component back through made, which stays null if it
            // makes none. The pointer must be exactly a juce::Component *, as the cast from void *
            // checks nothing. From here on this item has to delete it.
            object_method(controlObject_, gensym("createcomponent"), &made);
            if ((hosted_ = static_cast<juce::Component *>(made))) addAndMakeVisible(hosted_);
        }
    }
    if (entryIsNamed(icon)) icon_ = patchertoolbar_loadicon(icon);
    if (entryIsNamed(downIcon)) downIcon_ = patchertoolbar_loadicon(downIcon);
    setWantsKeyboardFocus(false);
}

// The caption was built with a pointer to this item, so it goes first. The hosted component is
// then detached and deleted while the control object that made it still exists; in the reverse
// order the component could still refer to a freed object.
PatcherToolbarItemComponent::~PatcherToolbarItemComponent() {
    stopTimer();
    dismissCaption();
    if (hosted_) {
        removeChildComponent(hosted_);
        delete hosted_;
        hosted_ = nullptr;
    }
    if (controlObject_) object_free(controlObject_);
}

// The result is null when there is no view or the view fills nothing in; clickEntry and
// openMenuPopup pass that null on as it is.
t_object *PatcherToolbarItemComponent::windowOfView() const {
    t_object *view = toolbar_.currentView();
    t_object *window = nullptr;
    if (view) object_method(view, gensym("getwind"), &window);
    return window;
}

// An empty result means no caption: mouseEnter shows nothing for it, and no key is appended to a
// missing name. An item that is on but has no down caption keeps its ordinary caption, and the
// label is used when that is empty too.
juce::String PatcherToolbarItemComponent::itemText() const {
    if (!entry_) return {};
    juce::String t;
    t_jcommand *keyOf = nullptr;
    const bool on = toggledOn();
    if (command_) {
        t = symbolString(on && entryIsNamed(command_->downcaption) ? command_->downcaption : command_->caption);
        if (t.isEmpty()) t = symbolString(command_->label);
        keyOf = command_;
    } else if (entry_->menu) {
        t_jmenu *m = entry_->menu;
        t = symbolString(on && entryIsNamed(m->downcaption) ? m->downcaption : m->caption);
        if (t.isEmpty()) t = symbolString(m->label);
        // The key of the command a click runs; a button that only opens its
        // menu runs none (its default may be no more than the first item).
        if ((m->flags & JMENU_TOOLBAR) && entryIsNamed(m->defaultcommand)) keyOf = jcommand_lookup(m->defaultcommand);
    } else if (entry_->control) {
        t = symbolString(entry_->control->label);
    }
    if (t.isEmpty()) return {};
    return t + keyCaptionSuffix(keyOf);
}

juce::Colour PatcherToolbarItemComponent::backgroundColour() const {
    return patchertoolbar_windowisactive(const_cast<PatcherToolbarItemComponent *>(this))
               ? toolbarColour("toolbar_background_active", juce::Colour(0xff333333))
               : toolbarColour("toolbar_background_inactive", juce::Colour(0xff4a4a4a));
}

juce::Colour PatcherToolbarItemComponent::iconColour() const {
    juce::Colour c;
    // Disabled wins over on: a disabled item that is toggled on gets the disabled colour, and the
    // command's own shades are not consulted.
    if (!isEnabled())
        return patchertoolbar_windowisactive(const_cast<PatcherToolbarItemComponent *>(this))
                   ? toolbarColour("toolbar_disabled_active", juce::Colour(0xff6e6e6e))
                   : toolbarColour("toolbar_disabled_inactive", juce::Colour(0xff5c5c5c));
    // An item with its own down icon shows the on state by swapping the picture, so it keeps its
    // off colour. The colour changes just for items with a single picture.
    if (toggledOn() && !downIcon_)
        return commandShade(command_, true, c) ? c : toolbarColour("toolbar_enabled_on", juce::Colour(0xff46c6ec));
    return commandShade(command_, false, c) ? c : toolbarColour("toolbar_enabled_off", juce::Colour(0xffcecece));
}

// The result tells juce::Toolbar whether to show the item. A control may shrink from its length to
// its minlength but not grow, while other items prefer 29, or 34 for item id 1, and may range from
// 27 to 37.
bool PatcherToolbarItemComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum, int &maximum) {
    if (entry_ && entry_->control) {
        preferred = maximum = entry_->control->length;
        minimum = entry_->control->minlength;
    } else {
        preferred = getItemId() == 1 ? kFirstItemLength : kItemLength;
        minimum = kMinLength;
        maximum = kMaxLength;
    }
    t_object *view = toolbar_.currentView();
    // Without a view or an entry there is nothing to ask, so the item stays visible. Otherwise the
    // view decides, and a null reply hides the item.
    if (!view || !entry_) return true;
    return object_method(view, gensym("toolbarcommandvisible"), entry_, reinterpret_cast<void *>(1)) != nullptr;
}

// An item that is on without a down icon falls back to the ordinary one. Null means no icon was
// loaded, and paintButtonArea then draws nothing, not even the menu triangle.
juce::Drawable *PatcherToolbarItemComponent::drawnIcon() const {
    return toggledOn() && downIcon_ ? downIcon_.get() : icon_.get();
}

void PatcherToolbarItemComponent::paintButtonArea(juce::Graphics &g, int width, int height, bool, bool) {
    juce::Drawable *source = drawnIcon();
    if (!source) return;
    const juce::Colour ink = iconColour();
    // The icons are two-colour pictures drawn in black on white.
    std::unique_ptr<juce::Drawable> icon = source->createCopy();
    // replaceColour alters the drawable itself. Working on a copy keeps the black and white of the
    // loaded icon, so the next paint can find them again after the ink has changed.
    icon->replaceColour(juce::Colours::black, ink);
    icon->replaceColour(juce::Colours::white, backgroundColour());
    const juce::Rectangle<float> square = getIconBounds(width, height);
    const bool glowing = isEnabled() && command_ && (command_->flags & kGlow) && toggledOn() && !downIcon_;
    if (glowing && glow_) {
        drawIconGlowing(g, *icon, width, height);
        return paintMenuBehind(g, ink, width, height);
    }
    icon->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
    paintMenuBehind(g, ink, width, height);
}

void PatcherToolbarItemComponent::paintMenuBehind(juce::Graphics &g, juce::Colour ink, int width, int height) {
    if (!command_ || !(command_->flags & kMenuBehind)) return;
    // The 16 is the icon's height, so u is half the strip left below the centred icon. At height
    // 32 the icon spans y 8 to 24 and u is 4: the triangle's tip sits at y 32 and its base, 8
    // wide, at y 28, clear of the icon.
    const float u = float(height - 16) / 4.0f, cx = float(width) / 2.0f, h = float(height);
    juce::Path triangle;
    triangle.addTriangle(cx, h, cx - u, h - u, cx + u, h - u);
    g.setColour(ink);
    g.fillPath(triangle);
}

t_object *PatcherToolbarItemComponent::getCurrentView() const { return toolbar_.currentView(); }

juce::Rectangle<float> PatcherToolbarItemComponent::getIconBounds(int width, int height) const {
    if (width == 0 && height == 0) {
        width = getWidth();
        height = getHeight();
    }
    // The icon is centred but not scaled: a 29 by 32 area gives x 6.5 and y 8, and an area lower
    // than 16 gives a negative y.
    return {float(width) / 2 - kIconSize / 2, float(height) / 2 - kIconSize / 2, kIconSize, kIconSize};
}

void PatcherToolbarItemComponent::drawIconGlowing(juce::Graphics &g, juce::Drawable &drawable, int width, int height) {
    juce::Colour glowColour;
    // A null command_ also ends in the fallback colour, which matters because the method is public
    // and a control's item has no command.
    if (!commandShade(command_, true, glowColour)) glowColour = toolbarColour("toolbar_enabled_on", juce::Colour(0xff46c6ec));
    const juce::Rectangle<float> square = getIconBounds(width, height);
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The picture is sized in physical pixels so that the glow is computed at display resolution:
    // at scale 2, a 24 by 24 area needs 48 by 48. The minimum of 1 keeps an empty area from making
    // an invalid image. The transform below lets the unscaled icon square be used in it.
    juce::Image picture(juce::Image::ARGB, std::max(1, juce::roundToInt(float(width) * scale)),
                        std::max(1, juce::roundToInt(float(height) * scale)), true);
    {
        juce::Graphics pg(picture);
        pg.addTransform(juce::AffineTransform::scale(scale));
        drawable.drawWithin(pg, square, juce::RectanglePlacement::centred, 1.0f);
    }
    // The constructor makes the effect just for commands flagged kGlow; a call for another item
    // makes it here on first use.
    if (!glow_) glow_ = std::make_unique<juce::GlowEffect>();
    glow_->setGlowProperties(3.9f, glowColour.withAlpha(0.2f));
    glow_->applyEffect(picture, g, scale, 1.0f);
    drawable.drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
}

void PatcherToolbarItemComponent::refreshCaption() {
    if (!caption_) return;
    juce::String shown = itemText();
    t_object *view = toolbar_.currentView();
    // The owner receives the entry's name and 1 or 0 for on or off. A missing owner, or one that
    // leaves filled null, falls back to itemText().
    if (t_object *owner = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("captionowner"))) : nullptr) {
        char *filled = nullptr;
        object_method(owner, gensym("caption"), entry_ ? entry_->name : gensym(""),
                      reinterpret_cast<void *>(intptr_t(toggledOn() ? 1 : 0)), &filled);
        if (filled) shown = tessel::kernel::toolkitText(filled);
    }
    // This runs at every refresh of the items, so an unchanged text is not set again.
    if (shown != caption_->text()) caption_->setText(shown);
}

void PatcherToolbarItemComponent::mouseEnter(const juce::MouseEvent &e) {
    juce::ToolbarItemComponent::mouseEnter(e);
    const juce::String t = itemText();
    // The item's screen bounds are read once, below, so a caption made while the toolbar slides
    // would be placed from a passing position.
    if (!patchertoolbar_windowisactive(this) || t.isEmpty() || !isEnabled() || toolbar_.isSliding()) return;
    juce::Colour textColour = juce::Colours::white;
    if (command_) textColour = iconColour();
    else if (entry_ && entry_->control && entryIsNamed(entry_->control->color))
        textColour = toolbarColour(entry_->control->color->s_name, juce::Colours::white);
    PatcherFrameComponent &frame = toolbar_.frame();
    const bool bordered = toolbar_.position() == PatcherToolbarComponent::kTop &&
                          (frame.hasTabs() || frame.isFindBarShown() || frame.bar(0).counts());
    // The exit time is kept on the toolbar, shared by its items, so moving quickly from one button
    // to the next counts as quick. The unsigned difference survives a wrap of the clock: an exit
    // at 4294967290 and an entry at 10 give 16 ms.
    const bool quick = juce::Time::getMillisecondCounter() - toolbar_.lastItemExitTime <
                       juce::uint32(ToolbarCaptionComponent::kQuickDelayMs);
    caption_ = std::make_unique<ToolbarCaptionComponent>(
        this, t, getScreenBounds(), toolbar_.position(), frame.getScreenBounds(),
        toolbarColour("toolbar_background_active", juce::Colour(0xff333333)), textColour, bordered, quick);
}

void PatcherToolbarItemComponent::mouseExit(const juce::MouseEvent &e) {
    juce::ToolbarItemComponent::mouseExit(e);
    dismissCaption();
    toolbar_.lastItemExitTime = juce::Time::getMillisecondCounter();
}

void PatcherToolbarItemComponent::mouseDown(const juce::MouseEvent &e) {
    downScreen_ = e.getScreenPosition();
    downPosition_ = e.getPosition();
    // Cleared before the popup test, so that no press inherits these from an earlier one; mouseUp
    // reads both to decide whether the release still counts as a click.
    longPressFired_ = dragging_ = false;
    // The toolbar's editor listener opens the customise menu.
    if (e.mods.isPopupMenu()) return;
    pressed_ = false;
    if (entry_ && entry_->menu && (entry_->menu->flags & JMENU_TOOLBAR) && isEnabled()) {
        pressed_ = true;
        startTimer(kLongPressMs);
    }
    // For a button triggered on mouse down, this call runs clicked(), and with it the menu popup,
    // at once. It stays last because the item may be gone when it returns.
    juce::ToolbarItemComponent::mouseDown(e);
}

void PatcherToolbarItemComponent::timerCallback() {
    // A juce::Timer repeats until stopped, and a long press must fire once. The flag is set before
    // the menu opens so that the release does not also run the click's command.
    stopTimer();
    longPressFired_ = true;
    if (!pressed_) return;
    openMenuPopup();
}

void PatcherToolbarItemComponent::mouseDrag(const juce::MouseEvent &e) {
    const bool draggable = command_ && (command_->flags & kDraggable) && isEnabled();
    if (!draggable) {
        juce::ToolbarItemComponent::mouseDrag(e);
        return;
    }
    // mouseDrag keeps arriving while the button is held; dragging_ stays set until the next press,
    // so one press starts at most one drag.
    if (menuOpen_ || dragging_) return;
    // An item whose menu opens on a long press starts its drag only once
    // the mouse has left it.
    if (entry_ && entry_->menu && (entry_->menu->flags & JMENU_TOOLBAR) && contains(e.getPosition())) return;
    startDrag();
}

void PatcherToolbarItemComponent::startDrag() {
    // A long-press timer left running would open the menu in the middle of the drag.
    stopTimer();
    pressed_ = false;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // dragging_ is still false on this return, so the release can count as a click and the next
    // mouse move tries again.
    if (!container || container->isDragAndDropActive()) return;
    dragging_ = true;
    patcher::DragRecord &drag = editing::newDrag();
    drag.items.push_back(&entry_->ob);
    juce::Image picture(juce::Image::ARGB, kDragImageSize, kDragImageSize, true);
    {
        juce::Graphics g(picture);
        paintButtonArea(g, kDragImageSize, kDragImageSize, false, false);
    }
    picture.multiplyAllAlphas(0.9f);
    // Half of 24 to the left and above: the picture is centred on the mouse.
    const juce::Point<int> offset(-kDragImageSize / 2, -kDragImageSize / 2);
    container->startDragging(juce::String(editing::dragToString()), this, juce::ScaledImage(picture), true, &offset);
}

void PatcherToolbarItemComponent::mouseUp(const juce::MouseEvent &e) {
    stopTimer();
    // The base class turns the release into clicked(), so it is skipped once a long press or a
    // drag has used up the press.
    if (!longPressFired_ && !dragging_) juce::ToolbarItemComponent::mouseUp(e);
    pressed_ = false;
}

void PatcherToolbarItemComponent::visibilityChanged() {
    juce::ToolbarItemComponent::visibilityChanged();
    dismissCaption();
}

void PatcherToolbarItemComponent::enablementChanged() {
    juce::ToolbarItemComponent::enablementChanged();
    if (hosted_) hosted_->setEnabled(isEnabled());
    repaint();
}

void PatcherToolbarItemComponent::resized() {
    juce::ToolbarItemComponent::resized();
    if (hosted_) hosted_->setBounds(getContentArea());
}

void PatcherToolbarItemComponent::clicked(const juce::ModifierKeys &) {
    // While the menu is open, a further click must neither open it again nor run the entry.
    if (menuOpen_ || !entry_) return;
    if (dismissOnClick_) dismissCaption();
    // The click may lead to this item's deletion, for instance when the toolbar is rebuilt.
    // toolbar_ is a member, so it may be touched afterwards just if the item survived.
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    if (!entry_->menu || (entry_->menu->flags & JMENU_TOOLBAR)) clickEntry();
    else openMenuPopup();
    if (self) toolbar_.refreshItems();
}

void PatcherToolbarItemComponent::clickEntry() {
    if (!entry_) return;
    t_object *view = toolbar_.currentView();
    t_object *window = windowOfView();
    // A view shown in another view's sidebar shares that view's window,
    // whose owner is the window's own view: the sidebar's owner commands go
    // to the sidebar's view instead (its owner takes them from there).
    t_object *context = window;
    // For commands with another target, and when the view is the window's own, the context stays
    // the window.
    if (view && window && entry_->command && entry_->command->target == gensym("owner") &&
        static_cast<t_object *>(object_method(window, gensym("getassoc"))) != view)
        context = view;
    toolbaritem_click(entry_, context, view, 0, 0, 0);
}

void PatcherToolbarItemComponent::openMenuPopup() {
    t_jmenu *menu = entry_ ? entry_->menu : nullptr;
    if (!menu) return;
    juce::Component::SafePointer<PatcherToolbarItemComponent> self(this);
    // The button shows on while its menu is open. Marking the menu's command
    // on instead would tick that command in the menu itself, and a menu
    // without a "defaultcommand" takes its first item as that command.
    menuOpen_ = true;
    toolbar_.refreshItems();
    const juce::Rectangle<int> screen = getScreenBounds();
    // Under a toolbar at the top the menu hangs from the button's lower left corner; for the other
    // positions it opens at the button's right edge.
    const juce::Point<int> at = toolbar_.position() == PatcherToolbarComponent::kTop ? screen.getBottomLeft()
                                                                                    : screen.getTopRight();
    jmenu_refreshenums(menu, toolbar_.currentView());
    jmenu_popup(menu, windowOfView(), at.x, at.y, entry_->name);
    // The item can be deleted while the menu is up, and writing menuOpen_ would then touch freed
    // memory.
    if (!self) return;
    menuOpen_ = false;
    toolbar_.refreshItems();
}

} // namespace tessel::patcherview
