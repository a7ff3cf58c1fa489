// The box layer's switch for the tooltip window's search: while it is set,
// a box component answers hit tests without its mouse-click rules, so that
// a box that takes no clicks still counts as under the pointer and its tip
// can show. The tooltip window sets it around its search. Main thread.
#pragma once

namespace tessel::box {

extern bool jbox_tooltiphittest;

} // namespace tessel::box
