// Helpers of the menu and command tests: a receiver that records what it is
// sent, short forms of the long constructors, and item texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tessel/app/jmenu.h"

namespace tessel::test {

// What the recording receivers were sent, one "selector arg arg" a line;
// numbers show as integers, objects as "obj".
std::vector<std::string> &menuMessages();
// A recording receiver bound to the name. It understands every selector,
// answers "updatecommand" with menuUpdateAnswer() and "getassoc" with the
// object set by setMenuAssoc (itself by default).
t_object *menuRecorder(const char *name);
long &menuUpdateAnswer();
// The event context current when a recorder last received a message.
struct SeenContext {
    int32_t kind = -1, variant = -1;
    t_object *object = nullptr;
};
SeenContext &menuMessageContext();
void setMenuAssoc(t_object *recorder, t_object *assoc);

t_jcommand *makeCommand(const char *message, const char *label, const char *target = nullptr,
                        const char *enumtarget = nullptr, const char *enummsg = nullptr, long flags = 0,
                        const char *cluename = nullptr);
t_jmenu *makeMenu(const char *name, const char *label = "Menu", long flags = 0);

std::string menuItemText(t_jmenu *menu, long position);
// The texts of every native item, in order.
std::vector<std::string> menuItemTexts(t_jmenu *menu);
t_jmenuitem *menuItem(t_jmenu *menu, long index);
long menuSize(t_jmenu *menu);

t_pathid folderPathId(const std::filesystem::path &p);

} // namespace tessel::test
