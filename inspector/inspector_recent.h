// Inside view of the inspector's recently changed attributes: the names of
// box attributes and, per class, of the class's attributes, most recent
// first, kept for the whole run and in "inspector_recent.tesselpref" of the
// preferences folder.
#pragma once

#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::inspector {

constexpr size_t kRecentBoxAttributes = 4;
constexpr size_t kRecentClassAttributes = 10;

// Moves the name to the front of the box attributes' list (box set) or of
// the list of the object's class (only for an attribute the inspector
// shows); a full list drops its last name.
void inspector_touchrecent(t_object *x, t_symbol *name, bool box);
// Whether the name is on that list.
bool inspector_isrecent(t_object *x, t_symbol *name, bool box);
// The lists themselves: the box attributes', or a class's (empty when the
// class has none).
std::vector<t_symbol *> recentNames(t_symbol *classname, bool box);
// Empties every list.
void forgetRecent();

// The file, read right after the preference file is read and written
// right after it is written.
void inspector_readrecent(t_pathid folder);
void inspector_writerecent(t_pathid folder);
// The preference-file listener: 1 reads, 2 writes, other events do nothing.
void recentPreferenceListener(int32_t event, t_pathid folder);

} // namespace tessel::inspector
