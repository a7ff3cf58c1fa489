// The set-up of the browser windows' classes, each registered once by the
// patcher layer's set-up step that names it.
#pragma once

namespace tessel::browser {

void markup_initclass();         // "markup"
void obc_initclass();            // "obc"
void browsersearch_initclass();  // "browsersearch"
void patcherbrowser_initclass(); // "patcherbrowser", "browserdragger" and the view commands
void results_initclass();        // "results"
void playcircle_initclass();     // "playcircle" (and the audio owner's preview circle)
void photogrid_initclass();      // "photogrid"
void objectsearch_initclass();   // "objectsearch"
void palettepopup_initclass();   // "palettepopup", "webtest" and the view command "palette"
void refbarwindow_initclass();   // "refbarwindow"
void referencelists_initclasses(); // "querykind", "querylist", "refbar", "rolodex"
void webcontrol_initclass();     // "webcontrol"

} // namespace tessel::browser
