// The web control box "webcontrol": a page shown in a patcher through the
// browser engine, for the documentation's pages. Each patcher view that
// shows the box gets a WebControlComponent (web_control_component.h) with a
// browser view of its own, made on the first navigation; the box keeps the
// address, the title and the history, and every action of the box goes to
// each of its components in turn.
//
// Addresses of the "tessel:" and "tesselmessage:" schemes are never loaded:
// a "tesselmessage:" address comes out of the outlet as a message, a
// "tessel:" address is a message to the global `tessel` object (or the
// reference window's search for "db.refwindowsearch").
#pragma once

#include <string>
#include <vector>

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::browser {

class WebControlComponent;

// What the box keeps beside its record's plain fields.
struct WebControlParts {
    std::vector<WebControlComponent *> components; // owned by their views
    std::vector<std::string> history;
    int current = -1; // the history's entry shown
    std::string lastFind;
};

struct t_webcontrol {
    t_jbox box;
    void *outlet;
    t_symbol *url;      // the address shown (or asked for)
    t_symbol *title;    // the page's title
    char fillview;      // the box follows the visible canvas
    double inset[2];    // width and height left free when filling
    t_symbol *findtext; // the text the find actions look for
    WebControlParts *parts;
};

// What the components report to their box. An address the box caught is
// answered true: it is handled and must not be loaded.
bool webcontrol_catchaddress(t_webcontrol *x, const std::string &address);
void webcontrol_titlechanged(t_webcontrol *x, const std::string &title);
void webcontrol_documentcomplete(t_webcontrol *x, const std::string &address);
// Places every component over the box and shows it while its view is
// locked (also when a view moves, resizes or changes its lock).
void webcontrol_place(t_webcontrol *x);

} // namespace tessel::browser
