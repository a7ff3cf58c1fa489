// The view's forwarding messages: what it answers for itself (its assoc,
// its window, the view of the current tab), its temporary windows, which
// follow the application's activity, and the file drags that a hosting
// owner takes.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcherview_record.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "object/method_cast.h"

namespace tessel::patcherview {

namespace {

void *getassocMethod(t_patcherview *v) { return &v->ob; }

void *getwindMethod(t_patcherview *v, t_object **out) {
    t_object *answer = &v->ob;
    if (v->wind)
        answer = realMethod(v->wind, gensym("getwind"))
                     ? static_cast<t_object *>(object_method(v->wind, gensym("getwind")))
                     : nullptr;
    if (out) *out = answer;
    return answer;
}

void *addtempwindowMethod(t_patcherview *v, t_object *window) {
    if (!window) return nullptr;
    if (!v->tempwindows) {
        v->tempwindows = linklist_new();
        if (v->tempwindows) linklist_flags(v->tempwindows, COLLFLAG_REF);
    }
    if (v->tempwindows) linklist_append(v->tempwindows, window);
    return nullptr;
}

void *removetempwindowMethod(t_patcherview *v, t_object *window) {
    if (v->tempwindows && window) {
        const t_atom_long i = linklist_objptr2index(v->tempwindows, window);
        if (i >= 0) linklist_chuckindex(v->tempwindows, i);
    }
    return nullptr;
}

void *processactiveMethod(t_patcherview *v, t_atom_long active) {
    if (!v->tempwindows) return nullptr;
    t_symbol *message = gensym(active ? "vis" : "invis");
    std::vector<t_object *> windows;
    for (t_atom_long i = 0, n = linklist_getsize(v->tempwindows); i < n; ++i)
        if (auto *w = static_cast<t_object *>(linklist_getindex(v->tempwindows, i))) windows.push_back(w);
    for (t_object *w : windows) object_method(w, message, &v->ob);
    return nullptr;
}

// A file drag goes to the owner's method of the same name, the view first.
template <const char *Name> void *dragMethod(t_patcherview *v, void *point, t_atom_long modifiers, void *data) {
    if (!v->owner || !realMethod(v->owner, gensym(Name))) return nullptr;
    return object_method(v->owner, gensym(Name), &v->ob, point, reinterpret_cast<void *>(modifiers), data);
}

constexpr char kDragenter[] = "dragenter", kDragmove[] = "dragmove", kDragexit[] = "dragexit",
               kDropfiles[] = "dropfiles";

void *isinterestedinfiledragMethod(t_patcherview *v, void *point, t_atom_long modifiers, void *data) {
    if (!v->owner) return nullptr;
    if (realMethod(v->owner, gensym("isinterestedinfiledrag")))
        return object_method(v->owner, gensym("isinterestedinfiledrag"), &v->ob, point,
                             reinterpret_cast<void *>(modifiers), data);
    return reinterpret_cast<void *>(intptr_t(realMethod(v->owner, gensym("dropfiles")) ? 1 : 0));
}

void *viewGetsyswindMethod(t_patcherview *v) {
    return v->wind && realMethod(v->wind, gensym("getsyswind")) ? object_method(v->wind, gensym("getsyswind")) : nullptr;
}

// The window's native handle, else the canvas's own peer's.
void *viewNativewindowMethod(t_patcherview *v, void **out) {
    void *handle = viewGetsyswindMethod(v);
    if (!handle && v->component)
        if (juce::ComponentPeer *peer = v->component->getPeer()) handle = peer->getNativeHandle();
    if (out) *out = handle;
    return handle;
}

void *viewExtensionMethod(t_patcherview *v, void *data, t_atom_long kind) {
    return v->patcher ? object_method(v->patcher, gensym("extension"), data, reinterpret_cast<void *>(intptr_t(kind)))
                      : nullptr;
}

void *ownerdrawsresizerMethod(t_patcherview *v) {
    return v->owner && realMethod(v->owner, gensym("drawsresizer")) ? object_method(v->owner, gensym("drawsresizer"))
                                                                     : nullptr;
}

void *updatelookandfeelMethod(t_patcherview *v) {
    if (v->owner && realMethod(v->owner, gensym("updatelookandfeel"))) object_method(v->owner, gensym("updatelookandfeel"));
    return nullptr;
}

// The console, for the root view: in the sidebar of a window whose drawer
// is open, else its own window; a view an object owns always opens the
// console window.
void *viewTesselwindowMethod(t_patcherview *v) {
    t_patcherview *root = rootViewOf(v);
    if (!root->owner && root->drawercontroller) {
        const PatcherFrameComponent *frame = viewFrame(root);
        const bool inDrawer = frame && frame->isDrawerOpen();
        object_method(root->drawercontroller, gensym("showconsole"), reinterpret_cast<void *>(intptr_t(inDrawer)));
        return nullptr;
    }
    if (auto *app = static_cast<t_object *>(gensym("tessel")->s_thing))
        object_method_typed(app, gensym("tesselwindow"), 0, nullptr, nullptr);
    return nullptr;
}

// Hands the canvas's mouse events, its children's included, to an object
// as its "mousedown", "mousedrag", "mouseup", "mousemove", "mouseenter",
// "mouseleave", "mousedoubleclick" (view, point, modifiers) and
// "mousewheel" (the same and the wheel's x and y increments). The point is
// in patcher units whatever the zoom, the modifiers are the program's bits.
class PatcherviewMouseListener : public juce::MouseListener {
public:
    PatcherviewMouseListener(t_patcherview *v, t_object *target) : view_(v), target_(target) {
        if (v->component) {
            canvas_ = v->component;
            canvas_->addMouseListener(this, true);
        }
    }
    ~PatcherviewMouseListener() override {
        if (canvas_) canvas_->removeMouseListener(this);
    }
    t_object *target() const { return target_; }

    void mouseDown(const juce::MouseEvent &e) override { tell("mousedown", e); }
    void mouseDrag(const juce::MouseEvent &e) override { tell("mousedrag", e); }
    void mouseUp(const juce::MouseEvent &e) override { tell("mouseup", e); }
    void mouseMove(const juce::MouseEvent &e) override { tell("mousemove", e); }
    void mouseEnter(const juce::MouseEvent &e) override { tell("mouseenter", e); }
    void mouseExit(const juce::MouseEvent &e) override { tell("mouseleave", e); }
    void mouseDoubleClick(const juce::MouseEvent &e) override { tell("mousedoubleclick", e); }
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override {
        using Wheel = void *(*)(t_object *, t_object *, t_pt, long, double, double);
        t_pt pt;
        if (method m = locate("mousewheel", e, pt))
            reinterpret_cast<Wheel>(m)(target_, &view_->ob, pt, modifierBitsOf(e.mods), wheel.deltaX, wheel.deltaY);
    }

private:
    // The client's method, looked up at each event, with the event's point
    // in patcher units; the call is direct, as a box's object gets its own.
    method locate(const char *selector, const juce::MouseEvent &e, t_pt &pt) const {
        if (!canvas_ || !e.eventComponent) return nullptr;
        method m = realMethod(target_, gensym(selector));
        if (!m) return nullptr;
        const juce::Point<double> at = canvas_->zoom().componentToCanvas(*e.eventComponent, e.position);
        pt = t_pt{at.x, at.y};
        return m;
    }
    void tell(const char *selector, const juce::MouseEvent &e) {
        using Mouse = void *(*)(t_object *, t_object *, t_pt, long);
        t_pt pt;
        if (method m = locate(selector, e, pt)) reinterpret_cast<Mouse>(m)(target_, &view_->ob, pt, modifierBitsOf(e.mods));
    }

    t_patcherview *view_;
    t_object *target_;
    juce::Component::SafePointer<PatcherComponent> canvas_;
};

// The listeners of each view that has any; a view's go when it is freed.
using MouseListeners = std::vector<std::unique_ptr<PatcherviewMouseListener>>;
std::unordered_map<t_patcherview *, MouseListeners> &mouseListenerLists() {
    static auto *lists = new std::unordered_map<t_patcherview *, MouseListeners>; // kept for the run
    return *lists;
}
MouseListeners &listenersOf(t_patcherview *v) { return mouseListenerLists()[v]; }

t_atom_long addmouselistenerMethod(t_patcherview *v, t_object *target) {
    if (!v->component || !target) return -1;
    listenersOf(v).push_back(std::make_unique<PatcherviewMouseListener>(v, target));
    return 0;
}

t_atom_long removemouselistenerMethod(t_patcherview *v, t_object *target) {
    auto &list = listenersOf(v);
    if (list.empty() || !target) return -1;
    const size_t before = list.size();
    list.clear();
    return before > 0 ? 0 : -1;
}

} // namespace

void releaseMouseListeners(t_patcherview *v) { mouseListenerLists().erase(v); }

void addOwnerAccessMessages(t_class *c) {
    struct Row {
        method fn;
        const char *name;
    };
    const Row rows[] = {
        {M(getassocMethod), "getassoc"},
        {M(getwindMethod), "getwind"},
        {M(addtempwindowMethod), "addtempwindow"},
        {M(removetempwindowMethod), "removetempwindow"},
        {M(processactiveMethod), "processactive"},
        {M(dragMethod<kDragenter>), "dragenter"},
        {M(dragMethod<kDragmove>), "dragmove"},
        {M(dragMethod<kDragexit>), "dragexit"},
        {M(dragMethod<kDropfiles>), "dropfiles"},
        {M(isinterestedinfiledragMethod), "isinterestedinfiledrag"},
        {M(viewGetsyswindMethod), "getsyswind"},
        {M(viewNativewindowMethod), "nativewindow"},
        {M(viewExtensionMethod), "extension"},
        {M(ownerdrawsresizerMethod), "ownerdrawsresizer"},
        {M(updatelookandfeelMethod), "updatelookandfeel"},
        {M(viewTesselwindowMethod), "tesselwindow"},
        {M(addmouselistenerMethod), "addmouselistener"},
        {M(removemouselistenerMethod), "removemouselistener"},
    };
    for (const Row &r : rows) class_addmethod(c, r.fn, r.name, ATOMTYPE_CANT, 0);
}

} // namespace tessel::patcherview
