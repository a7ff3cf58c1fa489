// The nobox classes of the kernel's value objects (atom arrays, strings,
// quickmaps), registered by the object system's start-up in its fixed order
// and otherwise on first use.
#pragma once

void atomarray_initclass();
void string_initclass();
void quickmap_initclass();
