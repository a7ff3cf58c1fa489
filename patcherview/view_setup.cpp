// The patcher view class's one-time set-up, which is also where the
// toolkit's interface layer starts for the whole program: the GUI layer,
// the application look-and-feel, the tooltip window and the listener that
// keeps the program's event contexts in step with the toolkit's events; and
// the quit task that takes them down again at shutdown, before the toolkit.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "box/box_view_services.h"
#include "patcherview/box_component.h"
#include "patcherview/box_layers.h"
#include "patcherview/patcher_component.h"
#include "patcherview/jwind.h"
#include "patcherview/patcher_viewport.h"
#include "patcherview/patcherview_record.h"
#include "patcherview/view_setup.h"

#include "patcherview/device_window.h"
#include "patcherview/magnifier.h"
#include "patcherview/patcher_holder.h"
#include "patcherview/window_list.h"
#include "tessel/app/workspace.h"
#include "tessel/dataview/clue.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/event_context.h"
#include "uikit/bubble_message_component.h"
#include "uikit/component_window.h"
#include "uikit/event_context_scope.h"
#include "uikit/foreground.h"
#include "uikit/look_and_feel.h"
#include "uikit/tracking_tooltip_window.h"

namespace tessel::patcherview {

namespace {

// Event contexts of the toolkit's events: kind 2 (interface), the code of
// the event's kind, the native window as the object.
class PatcherviewEventContextListener : public uikit::EventContextListener {
public:
    void eventContextBegin(int kind, void *nativeWindow) override {
        static constexpr int32_t kCodes[] = {EVENTCONTEXT_VARIANT_MOUSE, EVENTCONTEXT_VARIANT_KEYBOARD,
                                             EVENTCONTEXT_VARIANT_COMMAND, EVENTCONTEXT_VARIANT_PAINT,
                                             EVENTCONTEXT_VARIANT_WINDOW};
        const int32_t code =
            kind >= uikit::kMouseEvent && kind <= uikit::kWindowEvent ? kCodes[kind] : EVENTCONTEXT_VARIANT_NONE;
        t_eventcontext *ec = eventcontext_new(EVENTCONTEXT_CLASS_UI, code, 0, static_cast<t_object *>(nativeWindow));
        if (!ec) return;
        ec->previous = eventcontext_set(ec);
    }
    void eventContextEnd() override {
        t_eventcontext *ending = eventcontext_get();
        if (!ending) {
            eventcontext_set(nullptr);
            return;
        }
        eventcontext_set(ending->previous);
        eventcontext_free(ending);
    }
};

struct Toolkit {
    std::unique_ptr<uikit::TesselLookAndFeel> lookAndFeel;
    std::unique_ptr<uikit::TrackingTooltipWindow> tooltips;
    std::unique_ptr<PatcherviewEventContextListener> listener;
    bool started = false;
};

Toolkit &toolkit() {
    static Toolkit t;
    return t;
}

void quitTask(void *) {
    Toolkit &t = toolkit();
    if (!t.started) return;
    magnifierShutdown();
    jclue_clear();
    uikit::removeEventContextListener(t.listener.get());
    t.listener.reset();
    t.tooltips.reset();
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == t.lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    t.lookAndFeel.reset();
    t.started = false;
    juce::shutdownJuce_GUI();
}

void toolkitStart() {
    Toolkit &t = toolkit();
    if (t.started) return;
    t.started = true;
    juce::initialiseJuce_GUI();
    // Fonts are resolved when the first text needs one, not here: mapping a
    // family loads the font configuration and scans every installed font,
    // which a start-up that draws no text yet need not wait for. (The
    // toolkit's own look, whose default family was mapped here before, is
    // never the current one while the program's is set.)
    t.lookAndFeel = std::make_unique<uikit::TesselLookAndFeel>();
    juce::LookAndFeel::setDefaultLookAndFeel(t.lookAndFeel.get());
    // The tooltip window follows the pointer: only where there is one.
    if (uikit::ComponentWindow::displayAvailable()) t.tooltips = std::make_unique<uikit::TrackingTooltipWindow>();
    quittask_install(reinterpret_cast<method>(quitTask), nullptr);
    t.listener = std::make_unique<PatcherviewEventContextListener>();
    uikit::addEventContextListener(t.listener.get());
}

// The box layer asks whether a box is selected in a view (its sizing
// margin counts only then): the canvas's box selection knows.
bool boxSelectedInView(t_object *box, t_object *view) {
    t_patcherview *v = asView(view);
    if (!v || !v->component || v->component->isLocked()) return false;
    BoxComponent *c = v->component->getBoxComponent(box);
    return c && c->isSelected();
}

} // namespace

uikit::TrackingTooltipWindow *trackingTooltipWindow() { return toolkit().tooltips.get(); }

void viewClassSetup() {
    static bool declared = false;
    if (declared) return;
    declared = true;
    toolkitStart();
    box::BoxViewServices services;
    services.isSelectedInView = boxSelectedInView;
    services.drawingContext = patcherview_get_jgraphics;
    services.showClue = [](const char *title, const char *text) { jclue_settext(0, title, text); };
    box::installBoxViewServices(services);
    uikit::setForegroundTest(applicationActive);
    patcherviewInitClass();
}

void windowClassSetup() {
    jwindInitClass();
    loomwindInitClass();
    magnifierInitClass();
    patcherholderInitClass();
}

void boxlayerClassSetup() { boxlayerInitClass(); }

} // namespace tessel::patcherview
