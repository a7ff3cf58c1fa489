// Linked lists: ordered, locked lists of elements, objects of class "linklist".
#include "kernel/collection_classes.h"

void linklist_initclass() {}
