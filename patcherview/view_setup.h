// The registrations of the window classes, called by the patcher layer's
// set-up in its fixed order, and the program-wide pieces the first one
// makes.
#pragma once

namespace tessel::uikit {
class TrackingTooltipWindow;
}

namespace tessel::patcherview {

// "patcherview", after the toolkit's interface layer has started.
void viewClassSetup();
// "jwind", "loomwind", "magnifier" and "jpatcherholder".
void windowClassSetup();
// "boxlayer".
void boxlayerClassSetup();

// The one tooltip window (null without a display).
uikit::TrackingTooltipWindow *trackingTooltipWindow();

} // namespace tessel::patcherview
