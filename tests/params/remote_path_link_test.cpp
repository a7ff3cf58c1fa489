#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "params/remote_support.h"
#include "support/atom_makers.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/params/remote.h"

using namespace tessel::test;

namespace {

std::vector<std::string> heard; // "selector path flag", as the peer's object got it

struct PathPeer {
    t_object ob;
};

t_max_err peerHears(PathPeer *, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *) {
    heard.push_back(std::string(s->s_name) + " " + atomsText(argc, argv));
    return 0;
}

t_object *newPathPeer(const char *name) {
    static t_class *c = [] {
        t_class *k = class_new("remotetestpathpeer", nullptr, nullptr, int32_t(sizeof(PathPeer)), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(peerHears), "addpath", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(k, reinterpret_cast<method>(peerHears), "removepath", ATOMTYPE_GIMMEBACK, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<t_object *>(object_alloc(c));
    gensym(name)->s_thing = x;
    return x;
}

// The sync object tells its peer of the search list's top folders through
// the local server's published address: here that address is served by
// this process too, as the peer process would serve it.
TEST(RemotePathLink, AddedAndRemovedTopFoldersReachThePeersObject) {
    startServer({});
    t_symbol *url = tesselserver_getremoteurl();
    ASSERT_EQ(url, gensym("tfl64_735"));
    auto *server = static_cast<t_object *>(gensym("s_tesselserver_instance")->s_thing);
    ASSERT_NE(server, nullptr);
    auto *peerEnd = static_cast<t_object *>(object_new(gensym("nobox"), gensym("namedpipeconnection")));
    t_atom av[2] = {symAtom(url->s_name), {}};
    atom_setobj(&av[1], server);
    ASSERT_EQ(reinterpret_cast<t_atom_long>(
                  object_method(peerEnd, gensym("startlistening"), reinterpret_cast<void *>(t_atom_long(2)), av)),
              0);
    t_object *peer = newPathPeer("remote_test_pathpeer");
    t_atom peerName = symAtom("remote_test_pathpeer");
    auto *sync = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotetesselpathsync"), 1, &peerName));
    ASSERT_NE(sync, nullptr);

    TempFolder folder("remote-path-link");
    std::filesystem::create_directory(folder.path() / "sub");
    std::string path = folder.path().string();
    heard.clear();
    ASSERT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym(path.c_str()), 1), 0);
    ASSERT_EQ(heard.size(), 1u); // the top folder alone, not its subfolder
    EXPECT_EQ(heard[0].rfind("addpath ", 0), 0u) << heard[0];
    EXPECT_NE(heard[0].find(folder.path().filename().string()), std::string::npos) << heard[0];
    EXPECT_EQ(heard[0].substr(heard[0].size() - 2), " 1");
    EXPECT_EQ(searchpath_removebyname(path.c_str()), 0);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].rfind("removepath ", 0), 0u) << heard[1];

    object_free(sync);
    gensym("remote_test_pathpeer")->s_thing = nullptr;
    object_free(peer);
    object_free(peerEnd);
    stopServer();
    drainQueue();
}

} // namespace
