// The playlist component's rows and their messages to the owner, clicked
// through the window: as many rows as the owner has items, the y of a
// mouse-down within its row, the selection's index (0 when deselected), a
// right click whose menu is empty, and the owner painting its rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "uikit/component_window.h"
#include "uikit/playlist_component.h"
#include "uikit_support.h"

namespace playlist_component_test {

using tessel::uikit::PlaylistComponent;

// The owner: a count of rows and a log of what reached it.
struct PlaylistOwner {
    t_object ob;
    t_atom_long rows;
};

std::vector<std::string> &log() {
    static std::vector<std::string> l;
    return l;
}

void note(const std::string &s) { log().push_back(s); }

void *getnumitems(PlaylistOwner *x) { return reinterpret_cast<void *>(intptr_t(x->rows)); }
void *itemclicked(PlaylistOwner *, t_atom_long index, double, double, double, t_atom_long) {
    note("itemclicked " + std::to_string(index));
    return nullptr;
}
void *itemmousedown(PlaylistOwner *, t_atom_long index, double, double, double y, double, t_atom_long) {
    note("itemmousedown " + std::to_string(index) + " " + std::to_string(int(y)));
    return nullptr;
}
void *itemselected(PlaylistOwner *, t_atom_long index) {
    note("itemselected " + std::to_string(index));
    return nullptr;
}
void *getcontextualmenu(PlaylistOwner *, t_atom_long index, long *count, t_symbol ***) {
    note("getcontextualmenu " + std::to_string(index));
    *count = 0;
    return nullptr;
}
void *paintitem(PlaylistOwner *, t_atom_long index, t_object *, t_atom_long, double, double) {
    note("paintitem " + std::to_string(index));
    return nullptr;
}

t_class *playlistOwnerClass() {
    static t_class *c = [] {
        t_class *k = class_new("playlisttestowner", nullptr, nullptr, int32_t(sizeof(PlaylistOwner)), nullptr, 0, 0);
        class_addmethod(k, reinterpret_cast<method>(getnumitems), "getnumitems", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(itemclicked), "itemclicked", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(itemmousedown), "itemmousedown", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(itemselected), "itemselected", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(getcontextualmenu), "getcontextualmenu", ATOMTYPE_CANT, 0);
        class_addmethod(k, reinterpret_cast<method>(paintitem), "paintitem", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct PlaylistOwnerObject {
    PlaylistOwner *x;
    explicit PlaylistOwnerObject(t_atom_long rows) : x(static_cast<PlaylistOwner *>(object_alloc(playlistOwnerClass()))) { x->rows = rows; }
    ~PlaylistOwnerObject() { object_free(x); }
};

bool logged(const std::string &s) {
    for (const std::string &l : log())
        if (l == s) return true;
    return false;
}

TEST(PlaylistComponent, AnOwnerWithoutItemsGivesAnEmptyTree) {
    PlaylistOwnerObject owner(0);
    PlaylistComponent list(nullptr, nullptr, &owner.x->ob);
    EXPECT_EQ(list.getRootItem()->getNumSubItems(), 0);
    owner.x->rows = 3;
    list.rebuildItems();
    EXPECT_EQ(list.getRootItem()->getNumSubItems(), 3);
    EXPECT_EQ(list.getRootItem()->getSubItem(0)->getItemHeight(), 30);
}

TEST(PlaylistComponent, RowEventsReachTheOwnerWithTheRowAndItsOwnY) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    PlaylistOwnerObject owner(6);
    auto made = std::make_unique<PlaylistComponent>(nullptr, nullptr, &owner.x->ob);
    PlaylistComponent *list = made.get();
    tessel::uikit::ComponentWindow window("playlist", std::move(made), {100, 100, 240, 300}, {});
    tessel::test::runLoopUntil([&] { return list->isShowing() && list->getHeight() > 0; }, 3000);
    tessel::test::runLoopFor(50);
    EXPECT_TRUE(logged("paintitem 0")) << "the owner paints its rows";
    log().clear();
    // y = 75 lies in the third row, 15 below its top.
    tessel::test::clickAt(window, list->localPointToGlobal(juce::Point<int>(40, 75)));
    tessel::test::runLoopFor(20);
    EXPECT_TRUE(logged("itemmousedown 2 15"));
    EXPECT_TRUE(logged("itemclicked 2"));
    EXPECT_TRUE(logged("itemselected 2"));
    // Selecting row 4 deselects row 2 (0), and row 0 is 0 as well.
    log().clear();
    tessel::test::clickAt(window, list->localPointToGlobal(juce::Point<int>(40, 4 * 30 + 10)));
    tessel::test::runLoopFor(20);
    EXPECT_TRUE(logged("itemselected 0"));
    EXPECT_TRUE(logged("itemselected 4"));
    // A right click whose menu is empty shows none and is no click.
    log().clear();
    tessel::test::clickAt(window, list->localPointToGlobal(juce::Point<int>(40, 45)),
                          juce::ModifierKeys::rightButtonModifier);
    tessel::test::runLoopFor(20);
    EXPECT_TRUE(logged("getcontextualmenu 1"));
    EXPECT_FALSE(logged("itemclicked 1"));
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "no menu";
    tessel::test::saveSnapshot(window, "playlist");
}

} // namespace playlist_component_test
