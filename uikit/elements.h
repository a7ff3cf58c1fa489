// The element-name table's two reading steps, below elements_read (the
// public interface is tessel/uikit/elements.h). Main thread, at start-up.
#pragma once

#include "tessel/kernel/types.h"

// Reads the JSON file into a dictionary and enters each category of its
// "tesselelements" array; the reading's result.
t_max_err elements_parse(const char *filename, t_pathid folder);
// Enters one category dictionary ("class" and its "elements"), replacing
// a category of the same name whole.
void elements_addcategory(t_dictionary *category);
