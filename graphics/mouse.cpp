// The mouse: cursors set on a box's component or a view's canvas, the
// pointer's position on the screen, and moving it to points of views.
#include "graphics/mouse.h"

#include "graphics/surface.h"
#include "graphics/view_services.h"
#include "runtime/pointer.h"
#include "tessel/graphics/desktop.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"

namespace {

// Sets cursors by asking a view for the toolkit component behind a box or its canvas, and moves
// the pointer by turning view positions into screen positions. Standard and image cursors are
// built separately but share one routine that picks the components to change. A view that reports
// no component is left alone.
void setOnBoxComponent(t_object *view, t_object *box, const juce::MouseCursor &cursor) {
    void *component = nullptr;
    object_method(view, gensym("boxcomponent"), box, &component);
    if (component) static_cast<juce::Component *>(component)->setMouseCursor(cursor);
}

} // namespace

int jmouse_toolkitcursortype(long type) {
    // The toolkit's cursor 1 hides the pointer: a type it does not know
    // shows the arrow, never no pointer at all.
    if (type == 0 || (type >= 2 && type <= 18)) return int(type);
    // Reached by 1, negative numbers and anything above 18. The range is tested on the long,
    // before narrowing, so a huge value cannot wrap round to a valid cursor.
    return juce::MouseCursor::NormalCursor;
}

void jmouse_applycursor(t_object *view, t_object *box, const juce::MouseCursor &cursor) {
    // Box and view together change that box in that view only; a box alone changes it in each view
    // that shows it; a view alone changes its canvas. With neither, nothing happens.
    if (box && view) {
        setOnBoxComponent(view, box, cursor);
    } else if (box) {
        for (t_object *v = tessel::graphics::firstViewOfBox(box); v; v = tessel::graphics::nextView(v))
            setOnBoxComponent(v, box, cursor);
    } else if (view) {
        void *component = nullptr;
        object_method(view, gensym("patchercontentcomponent"), &component);
        if (component) {
            static_cast<juce::Component *>(component)->setMouseCursor(cursor);
            // Makes the new cursor show at once instead of at the next mouse movement.
            juce::Desktop::getInstance().getMainMouseSource().forceMouseCursorUpdate();
        }
    }
}

void jmouse_setcursor(t_object *view, t_object *box, long type) {
    jmouse_applycursor(view, box,
                       juce::MouseCursor(juce::MouseCursor::StandardCursorType(jmouse_toolkitcursortype(type))));
}

void jmouse_setcursor_surface(t_object *view, t_object *box, t_jsurface *surface, int xHotSpot, int yHotSpot) {
    // Without a usable image the call returns early and the present cursor stays.
    if (!surface || !surface->image.isValid()) return;
    jmouse_applycursor(view, box, juce::MouseCursor(surface->image, xHotSpot, yHotSpot));
}

void jmouse_getposition_global(int *x, int *y) {
    // The point starts at 0, 0, which is the answer while the toolkit has no message manager.
    // Either output pointer may be null.
    juce::Point<int> p;
    if (juce::MessageManager::getInstanceWithoutCreating()) p = juce::Desktop::getMousePosition();
    if (x) *x = p.x;
    if (y) *y = p.y;
}

void jmouse_setposition_global(int x, int y) { tessel::runtime::movePointer(x, y); }

void jmouse_setposition_box(t_object *view, t_object *box, double x, double y) {
    if (!view) return;
    // x and y count from the box's top left corner. For a box at 100, 50 in the view, the offset
    // 10, 5 becomes canvas point 110, 55, which is then converted to the screen.
    t_rect r = tessel::graphics::boxRectInView(box, view);
    int32_t sx = 0, sy = 0;
    tessel::graphics::viewCanvasToScreen(view, r.x + x, r.y + y, &sx, &sy);
    tessel::runtime::movePointer(sx, sy);
}

void jmouse_setposition_view(t_object *view, double x, double y) {
    if (!view) return;
    int32_t sx = 0, sy = 0;
    // Here x and y are already canvas coordinates, so they are converted without adding a box's
    // origin.
    tessel::graphics::viewCanvasToScreen(view, x, y, &sx, &sy);
    tessel::runtime::movePointer(sx, sy);
}
