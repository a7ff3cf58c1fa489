// Hash tables: symbol- and integer-keyed tables, objects of class "hashtab".
#include "kernel/collection_classes.h"

void hashtab_initclass() {}
