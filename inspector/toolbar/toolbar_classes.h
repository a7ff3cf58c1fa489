// The classes of the window chrome, registered once at start-up by the
// patcher and interface classes' set-up: the toolbar controls ("nobox"
// classes made by a toolbar item), the boxes "closebutton", "svgcolor" and
// "toolbarsnapshotmenu", the caption and the template window.
#pragma once

#include "inspector/toolbar/toolbar_control.h"

namespace tessel::inspector {

void toolbartitle_initclass();
void toolbarcalendar_initclass();
void toolbarsearchbar_initclass();
void toolbarautosavesnapshot_initclass();
void closebutton_initclass();
void svgcolor_initclass();
void caption_initclass();
void viewzoommenu_initclass();
void toolbartransport_initclass();
void toolbaraudiopower_initclass();
void toolbarmeterslider_initclass();

} // namespace tessel::inspector
