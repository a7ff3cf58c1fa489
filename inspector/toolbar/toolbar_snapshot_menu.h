// The snapshot menu box "toolbarsnapshotmenu" and its per-view hot area.
// The snapshot object it lists answers "updatefilesnapshots",
// "getnumsnapshots", "getcurrentsnapshot", "getsnapshotname",
// "proposename", "restore" and "addsnapshot", and tells its clients
// "snapshotlistchanged". Main thread only.
#pragma once

#include "inspector/toolbar/basic_menu.h"
#include "inspector/toolbar/toolbar_control.h"
#include "tessel/box/jbox.h"

namespace tessel::inspector {

class ToolbarSnapshotMenuComponent;

struct t_toolbarsnapshotmenu {
    t_jbox box;
    ToolbarSnapshotMenuComponent *component; // made for the last new view; owned by that view
    t_object *view;                          // announced by "patcherview_vis" (attached)
    char visible;
    t_object *snapshotobject; // attached
};

// An invisible area that pops the snapshots up; a choice goes to the box
// as "itemselected" with the entry's value.
class ToolbarSnapshotMenuComponent : public juce::Component, public BasicMenu {
public:
    ToolbarSnapshotMenuComponent(t_object *box, t_object *view);
    void mouseDown(const juce::MouseEvent &e) override { showPopup(e); }
    void itemChosen() override;

private:
    t_object *box_;
};

// The entries from the snapshot object: its snapshots (at most 10,000),
// the current one selected, then "New...".
void toolbarsnapshotmenu_refresh(t_toolbarsnapshotmenu *x);
// -99 adds a snapshot under the proposed name, a listed index restores it.
void toolbarsnapshotmenu_itemselected(t_toolbarsnapshotmenu *x, t_atom_long v);
void toolbarsnapshotmenu_initclass();

} // namespace tessel::inspector
