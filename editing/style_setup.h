// The style system's one-time set-up at start-up.
#pragma once

// The style symbols, the classes "style" and "inheritab", the library,
// factory and vestibule tables, the default style, the fill preview box
// "filldemo", and the style files read into their tables, in that order.
void style_initclass();
