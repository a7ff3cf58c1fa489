// The nobox classes of the kernel collections, built by the object system's
// start-up before any other class.
#pragma once

void linklist_initclass();
void hashtab_initclass();
