// The calendar button "toolbarcalendar": this month as a grid of dots, today
// in its own colour; a click toggles the calendar window of the view.
// Main thread only.
#pragma once

#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

class ToolbarCalendarComponent : public ToolbarControlComponent {
public:
    static constexpr int kRows = 6, kColumns = 7;

    using ToolbarControlComponent::ToolbarControlComponent;

    // The grid cell of each day of the month, counted from day 1: the first
    // row starts in the weekday's column (with a Monday-first week, Sunday
    // is the last column), later rows in column 0. `firstDayOfWeek` is 1
    // for Sunday, 2 for Monday. Days that do not fit the six rows are left
    // out.
    struct Cell {
        int row, column;
    };
    static juce::Array<Cell> monthCells(int firstWeekday, int days, int firstDayOfWeek);

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
};

void toolbarcalendar_initclass();

} // namespace tessel::inspector
