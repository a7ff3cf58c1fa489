// The patcher browser: a small browsing window that belongs to one patcher
// view and shows one category of the browsers (sound files, images,
// objects ...). Its category owner gives the filter tabs, the query of each
// tab, details and previews; a browser model runs the queries; the browser
// is the controller of its results list (or photo grid) and of its filter
// tabs. A result is dragged onto the patcher's canvas, or double-clicked
// to land in the middle of the view. Main thread only.
#pragma once

#include "tessel/kernel/types.h"

namespace tessel::browser {

// The browser open for the view, or null.
t_object *patcherbrowser_find(t_object *view);

// Opens the category's browser for the view (closing the one it had);
// when the view's browser already shows that category it is closed
// instead. The browser, or null when the category has no owner or it was
// closed.
t_object *patcherbrowser_open(t_object *view, t_symbol *category);

} // namespace tessel::browser
