// The calendar button and the services through which it reaches the
// calendar window.
#include "inspector/toolbar/toolbar_calendar.h"

#include "inspector/toolbar/calendar_window_services.h"
#include "runtime/calendar_month.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/dateformat.h"

namespace tessel::inspector {

namespace {

// Draws the current month as small dots and passes a click on to whatever services are installed.
// A press goes from mouseDown through the "clicked" message to calendarClicked, which calls the
// toggle service with the current view. Painting asks the same services whether the window is open
// and how today stands. Each service is tested before use, so until some are installed the dots
// show the off colour and a click opens nothing.
CalendarWindowServices installed;

t_class *calendarClass = nullptr;

void *calendarNew(ToolbarItem *item, t_jcontrol *control) { return toolbarcontrol_alloc(calendarClass, item, control); }

// Nothing to release: the item adds no fields to the common control.
void calendarFree(t_toolbarcontrol *) {}

void *calendarCreateComponent(t_toolbarcontrol *x, void **out) {
    toolbarcontrol_handout(x, new ToolbarCalendarComponent(x->item, &x->ob, x->control), out);
    return nullptr;
}

void *calendarClicked(t_toolbarcontrol *x) {
    t_object *view = toolbarcontrol_currentview(x);
    return view && installed.toggle ? installed.toggle(view) : nullptr;
}

} // namespace

void setCalendarWindowServices(const CalendarWindowServices &services) { installed = services; }
const CalendarWindowServices &calendarWindowServices() { return installed; }

juce::Array<ToolbarCalendarComponent::Cell> ToolbarCalendarComponent::monthCells(int firstWeekday, int days,
                                                                                 int firstDayOfWeek) {
    int start = firstWeekday;
    // Weekdays count from 0 for Sunday, so a Monday-first week shifts them down by one and wraps
    // Sunday to 6. A 31-day month starting on Sunday then has day 1 in row 0, column 6, day 2 in
    // row 1, column 0, and day 31 in row 5, column 1.
    if (firstDayOfWeek == 2) start = start - 1 < 0 ? kColumns - 1 : start - 1;
    juce::Array<Cell> cells;
    int row = 0, column = start;
    for (int day = 1; day <= days && row < kRows; ++day) {
        cells.add({row, column});
        if (++column == kColumns) {
            column = 0;
            ++row;
        }
    }
    return cells;
}

void ToolbarCalendarComponent::paint(juce::Graphics &g) {
    // Dots of 2 by 3 pixels at steps of 3 and 4 make seven columns 20 pixels wide, hence the 10.
    // The 9 centres five rows, which are 19 high; a sixth row hangs below.
    const int x0 = getWidth() / 2 - 10, y0 = getHeight() / 2 - 9;
    const juce::Time now = juce::Time::getCurrentTime();
    int32_t firstWeekday = 0, days = 0;
    // JUCE counts months from 0, hence the + 1. If the month cannot be worked out, nothing is
    // drawn.
    if (!runtime::calendar_monthinfo(now.getYear(), now.getMonth() + 1, &firstWeekday, &days)) return;
    t_object *view = currentView();
    const bool open = view && installed.isOpen && installed.isOpen(view);
    const juce::Colour dot = open ? ToolbarColours::on(*this) : ToolbarColours::off(*this);
    const int state = installed.todayState ? installed.todayState() : 0;
    const juce::Colour today = state == 2   ? toolbarNamedColour("calendar_success")
                               : state == 1 ? toolbarNamedColour("lesson_step_circle")
                                            : ToolbarColours::disabled(*this);
    const juce::Array<Cell> cells = monthCells(firstWeekday, days, sysdateformat_firstdayofweek());
    for (int i = 0; i < cells.size(); ++i) {
        // Cells are in day order, so index i is day i + 1.
        g.setColour(i + 1 == now.getDayOfMonth() ? today : dot);
        g.fillRect(x0 + 3 * cells[i].column, y0 + 4 * cells[i].row, 2, 3);
    }
}

void ToolbarCalendarComponent::mouseDown(const juce::MouseEvent &e) {
    if (toolbarIgnoresPress(e)) return;
    // The click runs outside code that may delete this component, so repaint is called only if it
    // still exists.
    juce::Component::SafePointer<juce::Component> self(this);
    if (object()) object_method(object(), gensym("clicked"));
    if (self) repaint();
}

void toolbarcalendar_initclass() {
    if (calendarClass) return;
    t_class *c = toolbarcontrol_class("toolbarcalendar", sizeof(t_toolbarcontrol), toolbarMethod(calendarNew),
                                      toolbarMethod(calendarFree));
    class_addmethod(c, toolbarMethod(calendarCreateComponent), "createcomponent", ATOMTYPE_CANT, 0);
    class_addmethod(c, toolbarMethod(calendarClicked), "clicked", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    calendarClass = c;
}

} // namespace tessel::inspector
