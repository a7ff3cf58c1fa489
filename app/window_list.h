// The window list: what the application and the lower layers may know of
// the patcher windows without the toolkit: the window objects of the
// top-level patcher windows (kept by the windows themselves), the
// application's activation state, and whether a window is retitling.
// Main thread only.
#pragma once

#include <functional>

#include "tessel/kernel/types.h"

namespace tessel::app {

// Visits the window object (a "jwind") of every top-level patcher window
// that lives, oldest first. A visit may open or close windows.
void forEachWindowObject(const std::function<void(t_object *windowObject)> &visit);

// The application became active or inactive: the scheduler resumes or is
// suspended, only when the state changes. The application starts active.
void applicationActivation(bool active);
bool applicationActive();

// Raised while a window sets its title: menus are not updated then, as
// the system may ask for them in the middle of the change.
class TitleChange {
public:
    TitleChange();
    ~TitleChange();
    TitleChange(const TitleChange &) = delete;
    TitleChange &operator=(const TitleChange &) = delete;
};
bool titleChanging();

// The registry behind forEachWindowObject, kept by the windows themselves.
void listWindowObject(t_object *windowObject);
void unlistWindowObject(t_object *windowObject);

} // namespace tessel::app
