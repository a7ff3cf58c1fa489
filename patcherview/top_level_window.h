// The application's top-level patcher windows, as far as the kernel needs
// them: the list of them, and the application-activation message, which
// suspends the scheduler while the application is inactive.
#pragma once

#include <functional>

#include "tessel/kernel/types.h"

namespace tessel::patcherview {

class TesselTopLevelWindow {
public:
    // A window holding its window object (a t_jwind), listed while it lives.
    explicit TesselTopLevelWindow(t_object *windowObject);
    ~TesselTopLevelWindow();
    TesselTopLevelWindow(const TesselTopLevelWindow &) = delete;
    TesselTopLevelWindow &operator=(const TesselTopLevelWindow &) = delete;

    t_object *windowObject() const { return windowObject_; }

    // Visits every top-level window, oldest first.
    static void forEach(const std::function<void(TesselTopLevelWindow &)> &visit);

    // The system's application-activation message: sched_resume when the
    // application becomes active, sched_suspend when it becomes inactive,
    // only when the state changes.
    static void applicationActivation(bool active);

    // Raised while a window sets its title: menus are not updated then, as
    // the system may ask for them in the middle of the change.
    class TitleChange {
    public:
        TitleChange();
        ~TitleChange();
        TitleChange(const TitleChange &) = delete;
        TitleChange &operator=(const TitleChange &) = delete;
    };
    static bool titleChanging();

private:
    t_object *windowObject_;
};

} // namespace tessel::patcherview
