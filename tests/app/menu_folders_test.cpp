/*
 * Fills menus from folders on disk, from a callback and through enumeration targets, then checks
 * the items, their submenus and the records kept in a hash table. The fixture makes a small folder
 * tree, and most tests list it into a menu, change something and list it again. The later tests
 * reach the listing indirectly: adding or invalidating a command sends its enumeration message to
 * a bound object, which fills the menu it is handed. That object reads the folder from a global,
 * so the global must be set before the command is added.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "app/menu_registry.h"
#include "menu_support.h"
#include "support/temp_folder.h"
#include "object/liveness.h"
#include "tessel/app/jmenu.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/path.h"
#include "tessel/kernel/hashtab.h"
#include "tessel/kernel/linklist.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/runtime/sysmenu.h"

using namespace tessel::test;

namespace {

// A folder of documents, a file of another kind, a hidden file and a
// subfolder with one more document.
class MenuFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.made());
        for (const char *name : {"beta.json", "alpha.json", ".hidden.json"}) folder.write(name, "{}");
        folder.write("notes.bin", std::string("\x01\x02", 2));
        std::filesystem::create_directory(folder.path() / "sub");
        std::ofstream(folder.path() / "sub" / "gamma.json") << "{}";
        dir = folderPathId(folder.path());
        table = hashtab_new(0);
        // The recorder's messages outlive a test, so they are cleared here before a test counts
        // them.
        menuRecorder("mf_recv");
        menuMessages().clear();
    }
    void TearDown() override { object_free(table); }
    TempFolder folder{"menu_folders"};
    t_pathid dir = 0;
    t_hashtab *table = nullptr;
};

TEST_F(MenuFolders, DocumentsBecomeItemsAndSubfoldersSubmenus) {
    t_jcommand *c = makeCommand("mf_open", "Open", "mf_recv", nullptr, "mf_list");
    t_jmenu *menu = makeMenu("mf_menu");
    long flags = JMENU_PATH_SUBFOLDERS | JMENU_PATH_NOSUFFIX | JMENU_PATH_ELLIPSIS;
    // Three items are expected: alpha, beta and the subfolder. The hidden file and notes.bin are
    // left out, and beta is written first but listed second. The flags turn "alpha.json" into
    // "alpha" and then "alpha...".
    jmenu_enumerate_path(menu, c, dir, flags, nullptr, TYPELIST_DOCUMENTS, table, "t");
    ASSERT_EQ(menuSize(menu), 3);
    EXPECT_EQ(menuItemText(menu, 1), "alpha...");
    EXPECT_EQ(menuItemText(menu, 2), "beta...");
    // Item lookups count from 0 while native text positions count from 1, so index 2 is the third
    // item.
    t_jmenuitem *subItem = menuItem(menu, 2);
    EXPECT_EQ(subItem->kind, JMENUITEM_SUBMENU);
    // The submenu's name is built from the tag given to the listing and the identifier of the
    // parent folder, not of the subfolder. With tag "t" and folder -3 it would be
    // "enumeratepath_sub_t_-3".
    std::string subName = "enumeratepath_sub_t_" + std::to_string(dir);
    t_jmenu *sub = jmenu_lookup(gensym(subName.c_str()));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(subItem->submenu, sub);
    EXPECT_EQ(sub->flags, JMENU_ENUMERATED | JMENU_FOLDER);
    ASSERT_EQ(menuSize(sub), 1);
    EXPECT_EQ(menuItemText(sub, 1), "gamma...");

    // Each item's file record comes back by its id.
    t_jmenuitem *alpha = menuItem(menu, 0);
    // Copied now because the second fill discards this item, and the last check still needs its
    // identifier.
    long alphaId = alpha->id;
    t_fourcc type = 0;
    char name[MAX_PATH_CHARS] = "";
    t_pathid path = 0;
    // Starts at -1 so that the 0 expected below shows the call wrote it.
    int64_t extra = -1;
    ASSERT_EQ(jmenu_enumerate_getfile(table, alpha->id, &type, name, &path, &extra), 0);
    EXPECT_STREQ(name, "alpha.json");
    EXPECT_EQ(path, dir);
    EXPECT_EQ(extra, 0);
    // An identifier without a record in the table gives -1.
    EXPECT_EQ(jmenu_enumerate_getfile(table, 1, &type, name, &path, nullptr), -1);
    // Files of the subfolder go into the same table as those of the parent, each with its own
    // folder. A file the type list rejects gets no record.
    t_jenum *gamma = jenum_findbyname(table, gensym("gamma.json"));
    ASSERT_NE(gamma, nullptr);
    EXPECT_NE(gamma->path, dir);
    EXPECT_EQ(jenum_findbyname(table, gensym("notes.bin")), nullptr);

    // Choosing a file sends its shown text and id.
    EXPECT_EQ(jmenu_process(alpha->id, nullptr), 0);
    ASSERT_EQ(menuMessages().size(), 1u);
    EXPECT_EQ(menuMessages()[0], "mf_open alpha... " + std::to_string(alpha->id) + " 0");

    // The next fill replaces the items and the subfolder's menu.
    jmenu_enumerate_path(menu, c, dir, flags, nullptr, TYPELIST_DOCUMENTS, table, "t");
    EXPECT_EQ(menuSize(menu), 3);
    // The native menu has to shrink and grow with the item list; if old native items stayed,
    // positions and indexes would drift apart.
    EXPECT_EQ(sysmenu_itemcount(menu->native), 3);
    // Looked up again because the refill may have replaced the submenu, so the earlier pointer is
    // no longer used.
    t_jmenu *again = jmenu_lookup(gensym(subName.c_str()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(menuItem(menu, 2)->submenu, again);
    EXPECT_EQ(menuSize(again), 1);
    EXPECT_EQ(jmenuitem_lookup_byid(alphaId), nullptr);
}

TEST_F(MenuFolders, FiltersTypesAndTheKeepFlagShapeTheList) {
    t_jcommand *c = makeCommand("mf_pick", "Pick", "mf_recv", nullptr, "mf_list");
    t_jmenu *menu = makeMenu("mf_filtered");
    // A nonzero answer from the filter leaves the file out.
    auto skipBeta = [](t_fourcc, const char *name, t_pathid) -> long { return std::string(name) == "beta.json"; };
    // Without a type list every visible entry is a file item, folders too.
    jmenu_enumerate_path(menu, c, dir, 0, skipBeta, 0, nullptr, nullptr);
    ASSERT_EQ(menuSize(menu), 3);
    EXPECT_EQ(menuItemText(menu, 1), "alpha.json");
    EXPECT_EQ(menuItemText(menu, 2), "notes.bin");
    EXPECT_EQ(menuItemText(menu, 3), "sub");
    // The keep flag appends to the three items already there: alpha comes a second time at
    // position 4 and beta at 5. Repeated names are not merged.
    jmenu_enumerate_path(menu, c, dir, JMENU_PATH_KEEPITEMS, nullptr, TYPELIST_DOCUMENTS, nullptr, nullptr);
    EXPECT_EQ(menuSize(menu), 5);
    EXPECT_EQ(menuItemText(menu, 5), "beta.json");
    // Without the keep flag the old items go even when nothing new matches, so the count drops
    // from 5 to 0.
    jmenu_enumerate_path(menu, c, dir, 0, nullptr, TYPELIST_PLUGINS, nullptr, nullptr);
    EXPECT_EQ(menuSize(menu), 0);
    // The database form takes only the subfolders from the disk.
    jmenu_enumerate_path_database(menu, c, dir, JMENU_PATH_SUBFOLDERS, nullptr, TYPELIST_DOCUMENTS, nullptr, "db");
    ASSERT_EQ(menuSize(menu), 1);
    EXPECT_EQ(menuItem(menu, 0)->kind, JMENUITEM_SUBMENU);
    EXPECT_EQ(menuSize(menuItem(menu, 0)->submenu), 0);
    // A missing folder leaves the menu empty.
    jmenu_enumerate_path(menu, c, dir, 0, nullptr, 0, nullptr, nullptr);
    jmenu_enumerate_path(menu, c, -32000, 0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(menuSize(menu), 0);
}

TEST_F(MenuFolders, AFileNamedInSeveralFoldersIsFoundAsTheFirstListed) {
    // Two folders with the same file names, listed one after the other
    // into one table: the first folder's file answers its name.
    TempFolder later{"menu_folders_later"};
    ASSERT_TRUE(later.made());
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("same" + std::to_string(i) + ".json");
    for (const std::string &n : names) {
        folder.write(n.c_str(), "{}");
        later.write(n.c_str(), "{}");
    }
    t_pathid second = folderPathId(later.path());
    t_jcommand *c = makeCommand("mf_twice", "Twice", "mf_recv", nullptr, "mf_list");
    t_jmenu *menu = makeMenu("mf_twicemenu");
    jmenu_enumerate_path(menu, c, dir, 0, nullptr, TYPELIST_DOCUMENTS, table, nullptr);
    // The keep flag leaves the first folder's items in place. Without it this listing would
    // replace them, and there would be no two files of one name to choose between.
    jmenu_enumerate_path(menu, c, second, JMENU_PATH_KEEPITEMS, nullptr, TYPELIST_DOCUMENTS, table, nullptr);
    for (const std::string &n : names) {
        t_jenum *e = jenum_findbyname(table, gensym(n.c_str()));
        ASSERT_NE(e, nullptr) << n;
        EXPECT_EQ(e->path, dir) << n;
    }
}

TEST(MenuEnumerationTables, ValuesStayTheFillersWhenTheTableIsFreed) {
    // Static, so that the lambda can reach it without a capture; a lambda with captures would not
    // convert to a plain function pointer.
    static t_object *value = nullptr;
    value = reinterpret_cast<t_object *>(dictionary_new());
    // The callback is asked for index 0, 1 and so on. It gives a text and an object for 0 and ends
    // the list by returning 0 for the next index.
    auto fill = [](long i, void *, char *text, void **out) -> long {
        if (i > 0) return 0;
        std::strcpy(text, "only");
        *out = value;
        return 1;
    };
    t_jcommand *c = makeCommand("mf_data", "Data", "mf_recv", nullptr, "mf_list");
    t_jmenu *menu = makeMenu("mf_datamenu");
    t_hashtab *table = hashtab_new(0);
    jmenu_enumerate_data(menu, c, nullptr, fill, nullptr, table);
    ASSERT_EQ(menuSize(menu), 1);
    t_object *stored = nullptr;
    // The key is the item's identifier written in decimal, as a symbol: item 1200 is stored under
    // "1200".
    ASSERT_EQ(hashtab_lookup(table, gensym(std::to_string(menuItem(menu, 0)->id).c_str()), &stored), 0);
    EXPECT_EQ(stored, value);
    // Freeing the table must leave the value alive, because the test still owns it and frees it
    // itself below.
    object_free(table);
    EXPECT_TRUE(tessel::object::isLiveObject(value));
    object_free(value);
}

// An enumeration target that lists the folder of the test.
struct Lister {
    t_object ob;
};
// The enumeration message carries just the menu and the command, so the folder to list reaches the
// handler through this variable.
t_pathid listedFolder = 0;
void *listFolder(Lister *, t_jmenu *menu, t_jcommand *c) {
    jmenu_enumerate_path(menu, c, listedFolder, 0, nullptr, TYPELIST_DOCUMENTS, nullptr, nullptr);
    return nullptr;
}
// Class and instance are made on the first call and shared afterwards; later calls just bind the
// same object to the given name.
t_object *listerBoundTo(const char *name) {
    static t_class *k = [] {
        t_class *c = class_new("menu_test_lister", nullptr, nullptr, int32_t(sizeof(Lister)), nullptr, 0);
        class_addmethod(c, reinterpret_cast<method>(listFolder), "mf_listfolder", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    static t_object *x = static_cast<t_object *>(object_alloc(k));
    gensym(name)->s_thing = x;
    return x;
}

TEST_F(MenuFolders, AWatchedFolderRebuildsTheCommandsMenusWhenItChanges) {
    listerBoundTo("mf_lister");
    listedFolder = dir;
    t_jcommand *c = makeCommand("mf_watched", "Watched", "mf_recv", "mf_lister", "mf_listfolder");
    t_jmenu *menu = makeMenu("mf_watchmenu");
    // Adding the command already runs the enumeration, which is why alpha and beta are there at
    // once.
    jmenu_addcommand(menu, c);
    ASSERT_EQ(menuSize(menu), 2);
    EXPECT_FALSE(jmenu_command_watchespath(c, dir));
    jmenu_command_watchpath(c, dir);
    EXPECT_TRUE(jmenu_command_watchespath(c, dir));
    EXPECT_FALSE(jmenu_command_watchespath(c, t_pathid(dir - 1)));
    ASSERT_EQ(linklist_getsize(c->pathwatchers), 1);
    auto *watcher = static_cast<t_jmenu_pathwatcher *>(linklist_getindex(c->pathwatchers, 0));
    EXPECT_NE(watcher->watcher, nullptr);

    folder.write("delta.json", "{}");
    // The test sends the change notice itself instead of waiting for the system to report it. The
    // watcher is used again after this rebuild, so rebuilding the menus must not free it.
    object_method(watcher, gensym("filechanged"), const_cast<char *>(""), reinterpret_cast<void *>(t_atom_long(dir)));
    ASSERT_EQ(menuSize(menu), 3);
    EXPECT_EQ(menuItemText(menu, 3), "delta.json");
    std::filesystem::remove(folder.path() / "alpha.json");
    object_method(watcher, gensym("filechanged"), const_cast<char *>(""), reinterpret_cast<void *>(t_atom_long(dir)));
    ASSERT_EQ(menuSize(menu), 2);
    EXPECT_EQ(menuItemText(menu, 1), "beta.json");
}

TEST_F(MenuFolders, TheSubmenuFlagEnumeratesIntoANamedSubmenuOnAHolder) {
    listerBoundTo("mf_lister");
    listedFolder = dir;
    // With this flag the files do not go into the menu itself. One item stands there for the
    // command, and a submenu named after the command's message, here "mf_insub_submenu", takes the
    // two files.
    t_jcommand *c = makeCommand("mf_insub", "In Sub", "mf_recv", "mf_lister", "mf_listfolder", JCOMMAND_ENUMSUBMENU);
    t_jmenu *menu = makeMenu("mf_holdermenu");
    jmenu_addcommand(menu, c);
    ASSERT_EQ(menuSize(menu), 1);
    t_jmenuitem *holder = menuItem(menu, 0);
    EXPECT_EQ(holder->kind, JMENUITEM_COMMAND);
    EXPECT_EQ(holder->dynamic & JMENUITEM_DYNAMIC, JMENUITEM_DYNAMIC);
    EXPECT_EQ(menuItemText(menu, 1), "In Sub");
    t_jmenu *sub = jmenu_lookup(gensym("mf_insub_submenu"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(holder->submenu, sub);
    EXPECT_EQ(sub->flags & JMENU_ENUMERATED, JMENU_ENUMERATED);
    EXPECT_EQ(menuSize(sub), 2);

    // A rebuild keeps the holder and hangs a new submenu of the same name.
    folder.write("delta.json", "{}");
    jmenu_command_invalidate(gensym("mf_insub"), nullptr, nullptr);
    ASSERT_EQ(menuSize(menu), 1);
    // The holder must be the same item as before, while its submenu is looked up afresh because
    // the old one may be gone.
    EXPECT_EQ(menuItem(menu, 0), holder);
    t_jmenu *fresh = jmenu_lookup(gensym("mf_insub_submenu"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(holder->submenu, fresh);
    EXPECT_EQ(menuSize(fresh), 3);
    // A refresh of the whole menu must not add a second holder or list the three files twice.
    jmenu_refreshenums(menu, nullptr);
    EXPECT_EQ(menuSize(menu), 1);
    EXPECT_EQ(menuSize(holder->submenu), 3);
}

} // namespace
