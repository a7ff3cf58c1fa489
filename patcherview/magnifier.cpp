// The magnifier's lens: finding the canvas under a point, the windowless
// lens view made for it, the area it shows at twice the size, the ring and
// handle, its three modes, and the view attributes kept alike both ways.
// The lens view's canvas lies on no desktop: the lens draws a picture of it
// into its circle.
//
// Made by the `tessel` object's "magnifier" command; the lock, presentation
// and selections follow between the two views.
#include "patcherview/magnifier.h"

#include <cmath>
#include <cstddef>
#include <memory>

#include "kernel/main_thread.h"
#include "object/liveness.h"
#include "object/method_cast.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_content.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/notify.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

namespace tessel::patcherview {

namespace {

t_class *magnifierClass = nullptr;
t_magnifier *theMagnifier = nullptr; // the one magnifier, from its first use
// The guard is shared by both directions: a copy sets an attribute on the other view, and an
// attr_modified notice arriving meanwhile would otherwise send the same value straight back.
bool mirroring = false;              // a copy between the views is under way

// At 50 ms the lens repaints about 20 times a second, and each repaint takes a new picture of the
// lens view's canvas.
constexpr int kLensRefreshMs = 50;

t_symbol *lensEmptySymbol() { return gensym(""); }

// Watches the lens view's canvas while the lens shows it: the canvas lies
// on no desktop, so nothing else asks it to paint.
class LensRefresh : public juce::Timer {
public:
    explicit LensRefresh(juce::Component &lens) : lens_(lens) {}
    void timerCallback() override { lens_.repaint(); }

private:
    // Held by reference, so the timer must be gone before the lens is: detach() and the lens's
    // destructor both reset it.
    juce::Component &lens_;
};

// There is one timer slot for the program, not one per lens. The holder lives on the heap and is
// not deleted, so no static destructor touches a juce::Timer at exit.
std::unique_ptr<LensRefresh> &lensRefresh() {
    static auto *r = new std::unique_ptr<LensRefresh>; // kept for the run
    return *r;
}

// Changing a slot moves the magnifier's subscription with it, so slot and attachment stay in step.
// An unchanged view returns early, which avoids a second attachment, and a view that has already
// died is not detached from.
void setViewOf(t_magnifier *x, t_object *&slot, t_object *view) {
    if (slot == view) return;
    if (slot && object::isLiveObject(slot)) object_detach_byptr(x, slot);
    slot = view;
    if (slot) object_attach_byptr(x, slot);
}

// An empty or non-object value counts as null, which clears the slot; that is how detach() uses
// it.
t_max_err setPatcherview(t_magnifier *x, t_object *, t_atom_long ac, t_atom *av) {
    setViewOf(x, x->patcherview, ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr);
    return KERNEL_ERR_NONE;
}

t_max_err setFloatingpatcherview(t_magnifier *x, t_object *, t_atom_long ac, t_atom *av) {
    setViewOf(x, x->floatingpatcherview, ac > 0 && av && av[0].a_type == ATOMTYPE_OBJ ? av[0].a_w.w_obj : nullptr);
    return KERNEL_ERR_NONE;
}

void *magnifierNew() {
    auto *x = static_cast<t_magnifier *>(object_alloc(magnifierClass));
    if (!x) return nullptr;
    // setViewOf() compares with the slot's old value and may detach from it, so both slots must
    // start as null.
    x->patcherview = x->floatingpatcherview = nullptr;
    // Without a JUCE message manager there can be no component. The object still exists then, and
    // the toggle, notify and free functions test for the null.
    x->component = juce::MessageManager::getInstanceWithoutCreating() ? new PatcherMagnifierComponent(x) : nullptr;
    if (!theMagnifier) theMagnifier = x;
    return x;
}

void magnifierFree(t_magnifier *x) {
    if (x->component) {
        // Must come before the delete: detach() frees the lens view and clears the owner's two
        // attributes, which the component's destructor does not do.
        x->component->detach();
        delete x->component;
        x->component = nullptr;
    }
    // After detach() these calls change nothing; they matter when there was no component to clear
    // the slots.
    setViewOf(x, x->patcherview, nullptr);
    setViewOf(x, x->floatingpatcherview, nullptr);
    if (theMagnifier == x) theMagnifier = nullptr;
}

void *magnifierToggle(t_magnifier *x) {
    if (x->component) x->component->toggle();
    return nullptr;
}

// Receives the notices of both attached views. A sender in neither slot is ignored, so a late
// notice from a view already let go has no effect.
void *magnifierNotify(t_magnifier *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
    PatcherMagnifierComponent *c = x->component;
    auto *from = static_cast<t_object *>(sender);
    if (!c || !from || (from != x->patcherview && from != x->floatingpatcherview)) return nullptr;
    if (msg == gensym("free")) {
        // Gone: nothing of it may be detached from.
        if (from == x->patcherview) x->patcherview = nullptr;
        else x->floatingpatcherview = nullptr;
        // detach() sets both attributes to null. The dying view's slot is null already, so
        // setViewOf() returns early for it, while the other view is detached in the normal way.
        c->detach();
        return nullptr;
    }
    if (msg != gensym("attr_modified") || !data) return nullptr;
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    // Any change of visibility in the magnified view lets go of it, whichever way it went. The
    // lens view's own visibility is not among the mirrored names, so it passes through here
    // without effect.
    if (name == gensym("visible") && from == x->patcherview) c->detach();
    else if (c->mirrors(name)) c->mirror(from, name);
    return nullptr;
}

// False when the canvas is null, as it becomes once the watched canvas is deleted; updateAt() then
// searches afresh.
bool inPatcherComponent(juce::Component *c, PatcherComponent *canvas) {
    return c && canvas && (c == canvas || canvas->isParentOf(c));
}

} // namespace

// ---- the settings button ----

void SettingsButtonComponent::paint(juce::Graphics &g) {
    const float w = float(getWidth()), h = float(getHeight());
    g.setGradientFill(juce::ColourGradient(juce::Colours::white, 0, 0, juce::Colour::fromRGB(211, 211, 211), 0, h, false));
    g.fillRoundedRectangle(0, 0, w, h, 3.0f);
    g.setColour(juce::Colours::black);
    // The half-pixel inset and the size less one centre the one-pixel outline on whole pixels, so
    // its right and bottom edges are not cut off.
    g.drawRoundedRectangle(0.5f, 0.5f, w - 1, h - 1, 3.0f, 1.0f);
    juce::Path triangle;
    // A triangle pointing down, in fractions of the button: at 14 by 14 it spans x 2.8 to 11.2 and
    // y 4.2 to 9.8.
    triangle.addTriangle(0.2f * w, 0.3f * h, 0.8f * w, 0.3f * h, 0.5f * w, 0.7f * h);
    g.fillPath(triangle);
}

// ---- the lens ----

PatcherMagnifierComponent::PatcherMagnifierComponent(t_magnifier *owner)
    : mirrored_{gensym("presentation"), gensym("locked"), gensym("selectedboxes"), gensym("selectedlines")},
      owner_(owner), settings_(*this) {
    addAndMakeVisible(settings_);
    setAlwaysOnTop(true);
    // Setting the size runs resized(), which builds the two paths and places the button; until
    // then hitTest() would find empty paths. The position is provisional, as toggle() sets it
    // before showing the lens.
    setBounds(100, 100, kSize, kSize);
}

PatcherMagnifierComponent::~PatcherMagnifierComponent() {
    // Desktop keeps a bare pointer to its global listeners, so a lens destroyed while shown must
    // remove itself first.
    if (listening_) juce::Desktop::getInstance().removeGlobalMouseListener(this);
    lensRefresh().reset();
    if (isOnDesktop()) removeFromDesktop();
}

// Comparing pointers is enough, because gensym() returns the same symbol for the same text.
bool PatcherMagnifierComponent::mirrors(t_symbol *attribute) const {
    for (t_symbol *s : mirrored_)
        if (s == attribute) return true;
    return false;
}

void PatcherMagnifierComponent::mirror(t_object *from, t_symbol *attribute) {
    // A view that is neither of the present pair gives no target, so nothing is copied; nor is it
    // when the lens view could not be made.
    t_object *to = from == sourceView_ ? lensView_ : from == lensView_ ? sourceView_ : nullptr;
    if (!to || mirroring) return;
    const juce::ScopedValueSetter<bool> guard(mirroring, true);
    // A view's lock changes only through its own message: the attribute's
    // setter leaves it as it is.
    if (attribute == gensym("locked")) {
        object_method(to, gensym("setlocked"), reinterpret_cast<void *>(intptr_t(object_attr_getlong(from, attribute))));
        return;
    }
    // A zero count and a null pointer ask the getter to allocate the atoms, so they are freed here
    // after the copy.
    t_atom_long n = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(from, attribute, &n, &av) == KERNEL_ERR_NONE) object_attr_setvalueof(to, attribute, n, av);
    sysmem_freeptr(av);
}

void PatcherMagnifierComponent::setMode(int mode) {
    // Only 1 to 3 are modes. Choosing the present mode again does nothing, so the lens does not
    // jump to a new spot.
    if (mode < kUnderCursor || mode > kUnderMagnifier || mode == mode_) return;
    mode_ = mode;
    updateAtCurrentPosition();
}

// Beside the mouse, a lens's width away, so the spot it magnifies stays in
// sight: to the right, or to the left where the screen ends first; under
// the magnifier, centred on the mouse. Always wholly on the mouse's screen.
juce::Point<int> PatcherMagnifierComponent::placementFor(juce::Point<int> mouse) const {
    const int w = getWidth(), h = getHeight();
    // With a 200-pixel lens and the mouse at (500, 400), this gives (700, 300), or (400, 300) in
    // the under-magnifier mode.
    juce::Point<int> at = mode_ == kUnderMagnifier ? juce::Point<int>(mouse.x - w / 2, mouse.y - h / 2)
                                                   : juce::Point<int>(mouse.x + w, mouse.y - h / 2);
    const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display *screen = displays.getDisplayForPoint(mouse);
    if (!screen) screen = displays.getPrimaryDisplay();
    if (!screen) return at;
    const juce::Rectangle<int> area = screen->userArea;
    // On a screen ending at x = 800 the lens at 700 would reach 900, so it moves to 500 - 400 =
    // 100 and covers 100 to 300, again 200 pixels clear of the mouse.
    if (mode_ != kUnderMagnifier && at.x + w > area.getRight()) at.x = mouse.x - 2 * w;
    // The last step handles the other edges: a mouse at y = 20 asks for y = -80, which becomes 0
    // on a screen that starts at 0.
    return juce::Rectangle<int>(at.x, at.y, w, h).constrainedWithin(area).getPosition();
}

void PatcherMagnifierComponent::toggle() {
    TESSEL_ASSERT_MAIN_THREAD();
    auto &desktop = juce::Desktop::getInstance();
    if (!isOnDesktop()) {
        setVisible(true);
        // Placed before the window is made, so it opens in the right spot, and before the first
        // update, which in the under-magnifier mode reads the lens's own centre.
        setTopLeftPosition(placementFor(desktop.getMousePosition()));
        addToDesktop(kWindowStyle);
        // The lens gets its own mouse events anyway; the global listener brings in those of the
        // program's other components, which the two cursor modes need.
        desktop.addGlobalMouseListener(this);
        listening_ = true;
        updateAtCurrentPosition();
        return;
    }
    desktop.removeGlobalMouseListener(this);
    listening_ = false;
    removeFromDesktop();
    setVisible(false);
    detach();
}

void PatcherMagnifierComponent::updateAtCurrentPosition() {
    updateAt(mode_ == kUnderMagnifier ? getScreenBounds().getCentre() : juce::Desktop::getMousePosition());
}

juce::Component *PatcherMagnifierComponent::componentUnder(juce::Point<int> screen) const {
    auto &desktop = juce::Desktop::getInstance();
    juce::Component *lensCanvas = nullptr;
    if (lensView_) object_method(lensView_, gensym("patchercomponent"), &lensCanvas);
    // Desktop lists its windows from back to front, so counting down meets the topmost first. The
    // lens is skipped, or in the under-magnifier mode it would find only itself.
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        juce::Component *c = desktop.getComponent(i);
        if (!c || c == this || c == lensCanvas || !c->isVisible()) continue;
        const juce::Point<int> local = c->getLocalPoint(nullptr, screen);
        // The first window containing the point settles the search, so a canvas hidden behind
        // another window is not magnified.
        if (c->getLocalBounds().contains(local)) return c->getComponentAt(local);
    }
    return nullptr;
}

void PatcherMagnifierComponent::updateAt(juce::Point<int> screen) {
    juce::Component *under = componentUnder(screen);
    // With nothing of the program under the point, the lens keeps its canvas and the last area
    // shown.
    if (!under) return;
    bool attached = false;
    // While the point stays within the present canvas or its children, the search and the
    // permission questions are skipped and only the shown area moves.
    if (!inPatcherComponent(under, canvas_.getComponent())) {
        auto *canvas = dynamic_cast<PatcherComponent *>(under);
        if (!canvas) canvas = under->findParentComponentOfClass<PatcherComponent>();
        // The innermost canvas: a canvas shown inside a box of this one.
        for (bool deeper = canvas != nullptr; deeper;) {
            deeper = false;
            for (int i = 0; i < canvas->getNumChildComponents(); ++i)
                if (auto *inner = dynamic_cast<PatcherComponent *>(canvas->getChildComponent(i))) {
                    canvas = inner;
                    deeper = true;
                    break;
                }
        }
        if (canvas != canvas_.getComponent()) {
            if (!canvas || canvas->view() == lensView_) return;
            t_object *view = canvas->view();
            t_object *owner = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("owner"))) : nullptr;
            // Only a view with an owner is asked, and a zero answer refuses the lens. Refusal
            // leaves any earlier canvas attached, since attach() has not run yet.
            if (owner && !object_method(owner, gensym("allowmagnifier"))) return;
            t_symbol *toolbar = view ? object_attr_getsym(view, gensym("toolbarid")) : nullptr;
            if (!toolbar || toolbar == lensEmptySymbol()) return;
            attach(canvas);
            attached = true;
        }
    }
    if (!canvas_) return;
    follow(screen);
    // Notices report only later changes, so a new lens view needs one full copy of the mirrored
    // attributes from the source.
    if (attached)
        for (t_symbol *name : mirrored_) mirror(sourceView_, name);
}

void PatcherMagnifierComponent::attach(PatcherComponent *canvas) {
    // Frees the previous lens view first, so there is at most one. If no patcher is found below,
    // canvas_ stays null and updateAt() stops there.
    detach();
    t_object *view = canvas->view();
    t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, gensym("patcher"))) : nullptr;
    if (!patcher) return;
    t_atom args[2];
    atom_setobj(args, patcher);
    atom_setsym(args + 1, lensEmptySymbol());
    lensView_ = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
    sourceView_ = view;
    canvas_ = canvas;
    if (lensView_) {
        PatcherComponent *lens = nullptr;
        object_method(lensView_, gensym("patchercomponent"), &lens);
        object_attr_setlong(lensView_, gensym("enablehscroll"), 0);
        object_attr_setlong(lensView_, gensym("enablevscroll"), 0);
        if (lens) {
            // The canvas gets the lens's exact size, so paint() can use its picture without
            // scaling or shifting it.
            lens->setBounds(getLocalBounds());
            lens->content().setWantsKeyboardFocus(false);
            // Clicks must reach the lens for dragging, not the canvas it pictures.
            lens->setInterceptsMouseClicks(false, false);
        }
        object_attr_setlong(lensView_, gensym("visible"), 1);
        lensRefresh() = std::make_unique<LensRefresh>(*this);
        lensRefresh()->startTimer(kLensRefreshMs);
    }
    // Set last: the setters attach the magnifier to both views, so the changes made to the lens
    // view above bring no notices here.
    object_attr_setobj(&owner_->ob, gensym("patcherview"), view);
    object_attr_setobj(&owner_->ob, gensym("floatingpatcherview"), lensView_);
}

void PatcherMagnifierComponent::detach() {
    // Cleared before the lens view is freed, so its "free" notice does not come back into
    // magnifierNotify() and call this again.
    object_attr_setobj(&owner_->ob, gensym("patcherview"), nullptr);
    object_attr_setobj(&owner_->ob, gensym("floatingpatcherview"), nullptr);
    lensRefresh().reset();
    // The members are cleared before object_free(), so code reached while the view is being freed
    // finds no lens view and cannot free it twice.
    t_object *lens = lensView_;
    lensView_ = sourceView_ = nullptr;
    canvas_ = nullptr;
    if (lens && object::isLiveObject(lens)) object_free(lens);
    repaint();
}

void PatcherMagnifierComponent::follow(juce::Point<int> screen) {
    if (!sourceView_ || !lensView_) return;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    double rect[4] = {0, 0, 0, 0};
    // Entries the view does not supply stay 0; only the last two, taken as width and height, are
    // used.
    if (object_attr_getvalueof(sourceView_, gensym("rect"), &n, &av) == KERNEL_ERR_NONE)
        for (t_atom_long i = 0; i < 4 && i < n; ++i) rect[i] = atom_getfloat(av + i);
    sysmem_freeptr(av);
    const int w = getWidth(), h = getHeight();
    t_atom span[4];
    // Widens the scrollable span by half a lens on each side, so an area around the view's edge
    // can be centred. A 600 by 400 view gets -100, -100, 800, 600.
    atom_setfloat(span, -w / 2.0);
    atom_setfloat(span + 1, -h / 2.0);
    atom_setfloat(span + 2, rect[2] + w);
    atom_setfloat(span + 3, rect[3] + h);
    object_attr_setvalueof(lensView_, gensym("minimumviewspan"), 4, span);
    double cx = 0, cy = 0;
    object_method(sourceView_, gensym("screentocanvas"), reinterpret_cast<void *>(intptr_t(screen.x)),
                  reinterpret_cast<void *>(intptr_t(screen.y)), &cx, &cy);
    // Half the lens's size shown in the whole lens: twice as large.
    const int hw = w / 2, hh = h / 2;
    t_atom visible[4];
    atom_setfloat(visible, cx - hw / 2);
    atom_setfloat(visible + 1, cy - hh / 2);
    atom_setfloat(visible + 2, hw);
    atom_setfloat(visible + 3, hh);
    object_attr_setvalueof(lensView_, gensym("visiblecanvasrect"), 4, visible);
    repaint();
}

// The settings button sits in the corner outside the ring: it takes its
// clicks too, or the mode menu could never be opened.
bool PatcherMagnifierComponent::hitTest(int x, int y) {
    const juce::Point<float> p{float(x), float(y)};
    return lensPath_.contains(p) || handlePath_.contains(p) || settings_.getBounds().contains(x, y);
}

void PatcherMagnifierComponent::globalMoved(const juce::MouseEvent &e) {
    // The under-magnifier mode ignores mouse moves; there the area changes when the lens is
    // dragged. In the Alt mode, releasing the key leaves the lens on the last area.
    if (mode_ == kUnderCursor || (mode_ == kUnderCursorWithAlt && e.mods.isAltDown())) updateAt(e.getScreenPosition());
}

void PatcherMagnifierComponent::mouseMove(const juce::MouseEvent &e) { globalMoved(e); }

void PatcherMagnifierComponent::mouseDown(const juce::MouseEvent &e) {
    // Disarmed on every press, including those the global listener reports from elsewhere, so an
    // old drag cannot continue from a new press.
    dragArmed_ = dragOnLens_ = false;
    if (e.eventComponent != this) return;
    const juce::Point<float> p = e.position;
    if (lensPath_.contains(p) || handlePath_.contains(p)) {
        dragArmed_ = true;
        dragOnLens_ = true;
        dragStart_ = getPosition();
    }
}

void PatcherMagnifierComponent::mouseDrag(const juce::MouseEvent &e) {
    if (e.eventComponent == this) {
        if (!dragArmed_ || !dragOnLens_) return;
        // The offset counts from the press, so it is added to the position saved then. From x =
        // 100, offsets of 10 and 25 give 110 and 125; adding to the current position would give
        // 135.
        setTopLeftPosition(dragStart_ + e.getOffsetFromDragStart());
        if (mode_ == kUnderMagnifier) updateAtCurrentPosition();
        return;
    }
    globalMoved(e);
}

void PatcherMagnifierComponent::resized() {
    const float w = float(getWidth()), h = float(getHeight());
    lensPath_.clear();
    lensPath_.addEllipse(5.0f, 5.0f, w - 10.0f, h - 10.0f);
    // JUCE measures these angles clockwise from twelve o'clock, so the segment is the lower right
    // quarter, towards the settings button.
    handlePath_.clear();
    handlePath_.addPieSegment(5.0f, 5.0f, w - 10.0f, h - 10.0f, juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::pi, 0.0f);
    // Finds the gap between the circle and the square's corner along the diagonal. For 200 pixels:
    // d = 141.4, the gap is 41.4, its side s is 29, and the button is 14 by 14 at (171, 171), just
    // outside the ring.
    const int half = getWidth() / 2;
    const double d = std::sqrt(double(getHeight() / 2) * double(getHeight() / 2) + double(half) * double(half));
    const int s = int(std::sqrt((d - half) * (d - half) / 2.0));
    settings_.setBounds(getWidth() - s, getHeight() - s, s / 2, s / 2);
}

void PatcherMagnifierComponent::paint(juce::Graphics &g) {
    PatcherComponent *lens = nullptr;
    if (lensView_) object_method(lensView_, gensym("patchercomponent"), &lens);
    if (canvas_ && lens && lens->getWidth() > 0 && lens->getHeight() > 0) {
        // The snapshot paints the canvas into an image though it has no window. Filling the path
        // with that image cuts it to the circle.
        const juce::Image picture = lens->createComponentSnapshot(lens->getLocalBounds(), true, 1.0f);
        g.setFillType(juce::FillType(picture, juce::AffineTransform()));
        g.fillPath(lensPath_);
    } else {
        g.setColour(juce::Colours::white);
        g.fillPath(lensPath_);
    }
    const juce::Colour grey = juce::Colour::fromRGB(128, 128, 128);
    // Ring and handle are drawn after the picture, so they lie on top of it.
    g.setColour(grey);
    g.strokePath(lensPath_, juce::PathStrokeType(kRingWidth));
    g.fillPath(handlePath_);
    g.strokePath(handlePath_, juce::PathStrokeType(kRingWidth));
}

void PatcherMagnifierComponent::settingsButtonPressed() {
    static const char *const texts[] = {"Magnify under cursor", "Magnify under cursor when Alt key is pressed",
                                        "Magnify under magnifier"};
    juce::PopupMenu menu;
    // Item numbers equal the mode values and start at 1, because PopupMenu returns 0 when it is
    // dismissed.
    for (int m = kUnderCursor; m <= kUnderMagnifier; ++m) menu.addItem(m, texts[m - 1], true, m == mode_);
    // showMenu() runs a message loop in which the lens may be deleted, so the pointer is tested
    // before the choice is applied.
    juce::Component::SafePointer<PatcherMagnifierComponent> self(this);
#if JUCE_MODAL_LOOPS_PERMITTED
    const int choice = menu.showMenu(juce::PopupMenu::Options().withTargetComponent(&settings_));
#else
    const int choice = 0;
#endif
    if (self && choice > 0) setMode(choice);
}

void magnifierInitClass() {
    if (magnifierClass) return;
    t_class *c = class_new("magnifier", M(magnifierNew), M(magnifierFree), int32_t(sizeof(t_magnifier)), nullptr, 0);
    if (!c) return;
    // The custom setters replace a plain store at the offset, so setting either attribute also
    // moves the notice subscription.
    class_addattr(c, attr_offset_new("patcherview", gensym("object"), 0, nullptr, M(setPatcherview),
                                     int32_t(offsetof(t_magnifier, patcherview))));
    class_addattr(c, attr_offset_new("floatingpatcherview", gensym("object"), 0, nullptr, M(setFloatingpatcherview),
                                     int32_t(offsetof(t_magnifier, floatingpatcherview))));
    // The name by which attached objects deliver their notices; without it the views' changes
    // would not reach the lens.
    class_addmethod(c, M(magnifierNotify), "notify", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(magnifierToggle), "toggle", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    magnifierClass = c;
}

void magnifierShutdown() {
    // object_free() runs magnifierFree(), which removes the component and its timer, so JUCE must
    // still be running.
    if (theMagnifier) object_free(theMagnifier);
    theMagnifier = nullptr;
}

} // namespace tessel::patcherview
