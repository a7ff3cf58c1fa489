/*
 * Exercises the object that keeps the search path the same in two programs: local changes go out
 * through a peer proxy, and requests from the peer are applied here. The link is replaced by one
 * whose proxies only record what they are sent, so no connection is made. HOME points into a
 * temporary tree, which decides what counts as the user's own folders, and an alert answerer
 * stands in for the person who is asked about the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/alert.h"
#include "files/files_support.h"
#include "files/path_lists_internal.h"
#include "files/remote_path_sync_internal.h"
#include "support/atom_makers.h"
#include "support/atom_text.h"
#include "support/console_capture.h"
#include "tessel/files/path_slots.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/atomarray.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel::test;
using tessel::files::RemotePathLink;
using tessel::files::RemotePathPeer;

namespace {

std::vector<std::string> sent;   // "selector path flag" per call to the peer
std::vector<std::string> connects; // "address object" per proxy made

class RecordingPeer : public RemotePathPeer {
public:
    // Writes the call as one line, with symbols as text and other atoms as whole numbers, so an
    // add with subfolders reads "addpath", the path and 1.
    t_max_err call(t_symbol *selector, t_atom_long argc, t_atom *argv) override {
        std::string line = selector->s_name;
        for (t_atom_long i = 0; i < argc; ++i)
            line += " " + (argv[i].a_type == ATOMTYPE_SYM ? std::string(argv[i].a_w.w_sym->s_name)
                                                          : std::to_string(atom_getlong(&argv[i])));
        sent.push_back(line);
        return 0;
    }
};

void linkTo(const std::string &address) {
    RemotePathLink link;
    // The address is captured by value because the link keeps this function after linkTo has
    // returned.
    link.serverAddress = [address] { return address; };
    // Each call stands for one new proxy, so the length of connects shows whether a proxy was kept
    // or made again.
    link.connect = [](const std::string &a, t_symbol *name) -> std::unique_ptr<RemotePathPeer> {
        connects.push_back(a + " " + name->s_name);
        return std::make_unique<RecordingPeer>();
    };
    tessel::files::setRemotePathLink(link);
}


class RemotePathSync : public ::testing::Test {
protected:
    Tree tree{"remote-path-sync"};
    std::string home = tree.mkdir("home"), a = tree.mkdir("home/a"), sub = tree.mkdir("home/a/sub"),
                outside = tree.mkdir("elsewhere");
    // Declared after home, whose path it needs. From here on a and sub lie inside the user's
    // folder, and elsewhere, its sibling, lies outside.
    ScopedEnv homeEnv{"HOME", home};
    t_object *sync = nullptr;
    std::vector<tessel::app::AlertRecord> asked;
    // The number of the button pressed: 1 is the first one, "Add Folder", and the default of 2
    // declines.
    int answer = 2;
    tessel::app::AlertAnswerer previous;

    void SetUp() override {
        // The class must exist before object_new_typed can make an object of it.
        tessel::files::remotePathSyncInitClass();
        sent.clear();
        connects.clear();
        linkTo("tesselremote://127.0.0.1:7474");
        t_atom peer = symAtom("peer-object-7");
        sync = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotetesselpathsync"), 1, &peer));
        ASSERT_NE(sync, nullptr);
        previous = tessel::app::setAlertAnswerer([this](const tessel::app::AlertRecord &r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        // Restored first, since the answerer in place captures this fixture and must not outlive
        // it.
        tessel::app::setAlertAnswerer(previous);
        for (const std::string &f : {a, outside}) searchpath_removebyname(f.c_str());
        object_free(sync);
        tessel::files::setRemotePathLink({});
    }
    bool listed(const std::string &folder) { return tessel::files::searchListNode(folderId(folder)) != nullptr; }
    // As the object server calls it: a message with a result.
    t_max_err request(const char *selector, std::vector<t_atom> av, t_atom *rv = nullptr) {
        // A request always gets somewhere to put its result, even when the test does not look at
        // it.
        t_atom ignored;
        return object_method_typed(sync, gensym(selector), int64_t(av.size()), av.data(), rv ? rv : &ignored);
    }
};

} // namespace

TEST_F(RemotePathSync, TheNewestObjectIsCurrentAndIsBoundToItsOwnName) {
    EXPECT_EQ(tessel::files::remotePathSyncCurrent(), sync);
    t_symbol *local = object_attr_getsym(sync, gensym("localobjid"));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->s_thing, sync);
    EXPECT_EQ(object_attr_getsym(sync, gensym("remoteobjid")), gensym("peer-object-7"));
    auto *other = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotetesselpathsync"), 0, nullptr));
    EXPECT_EQ(tessel::files::remotePathSyncCurrent(), other);
    object_free(other);
    // Freeing the current object leaves none; the role does not fall back to the older object,
    // which still exists and stays bound to its name.
    EXPECT_EQ(tessel::files::remotePathSyncCurrent(), nullptr);
    EXPECT_EQ(local->s_thing, sync);
}

TEST_F(RemotePathSync, AnAddedTopFolderIsSentOnceAndItsRemovalToo) {
    ASSERT_EQ(pathlist_addpathbyname(PATHLIST_SEARCH, gensym(a.c_str()), 1), 0);
    ASSERT_TRUE(listed(sub));
    // One line for two listed folders: sub was found by walking a, and the flag 1 lets the peer do
    // the same walk itself.
    EXPECT_EQ(sent, std::vector<std::string>{"addpath " + a + " 1"});
    EXPECT_EQ(connects, std::vector<std::string>{"tesselremote://127.0.0.1:7474 peer-object-7"});
    EXPECT_EQ(searchpath_removebyname(a.c_str()), 0);
    EXPECT_EQ(sent, (std::vector<std::string>{"addpath " + a + " 1", "removepath " + a + " 0"}));
    EXPECT_EQ(connects.size(), 1u); // the proxy is kept
}

TEST_F(RemotePathSync, ChangesFromThePeerAreAppliedAndNotSentBack) {
    EXPECT_EQ(request("addpath", {symAtom(a), longAtom(1)}), 0);
    EXPECT_TRUE(listed(a));
    EXPECT_TRUE(listed(sub));
    EXPECT_EQ(request("removepath", {symAtom(a)}), 0);
    EXPECT_FALSE(listed(a));
    EXPECT_FALSE(listed(sub));
    // The arguments come in pairs of path and flag. Both flags are 0, so sub is listed here
    // because it is named and not because a was walked.
    EXPECT_EQ(request("addpaths", {symAtom(a), longAtom(0), symAtom(sub), longAtom(0)}), 0);
    EXPECT_TRUE(listed(a));
    EXPECT_TRUE(listed(sub));
    // Here sub was added as a top folder of its own, so removing a in TearDown would not take it
    // along.
    searchpath_removebyname(sub.c_str());
    sent.clear();
    // A path that names no folder is ignored.
    EXPECT_EQ(request("addpath", {symAtom(home + "/missing")}), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(asked.empty()); // all inside the user's own folders
}

TEST_F(RemotePathSync, AFolderOutsideTheUsersOwnNeedsTheirConsent) {
    ConsoleCapture console;
    // Declining is not an error: the request returns 0, and only the list and the console show
    // that nothing was added.
    EXPECT_EQ(request("addpath", {symAtom(outside), longAtom(0)}), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].explanation.find(outside), std::string::npos);
    EXPECT_EQ(asked[0].buttons[0], "Add Folder");
    EXPECT_FALSE(listed(outside));
    EXPECT_TRUE(console.mentions(outside + " was not added to the search path"));
    // A link in the home folder that leads outside it counts as outside.
    std::filesystem::create_directory_symlink(outside, home + "/link");
    EXPECT_EQ(request("addpath", {symAtom(home + "/link")}), 0);
    EXPECT_EQ(asked.size(), 2u);
    answer = 1;
    // The form with several folders goes through the same question; with the answer now 1 the
    // folder is listed.
    EXPECT_EQ(request("addpaths", {symAtom(outside), longAtom(0)}), 0);
    EXPECT_TRUE(listed(outside));
}

TEST_F(RemotePathSync, WronglyTypedRequestsAreRefusedAndChangeNothing) {
    struct Case {
        const char *selector;
        std::vector<t_atom> args;
    } cases[] = {
        {"addpath", {}},
        {"addpath", {longAtom(3)}},
        {"addpath", {symAtom(a), symAtom("yes")}},
        {"addpath", {symAtom(a), longAtom(1), longAtom(2)}},
        {"removepath", {}},
        {"addpaths", {symAtom(a)}},
        {"addpaths", {symAtom(a), longAtom(1), longAtom(4), longAtom(1)}},
    };
    for (Case &c : cases) {
        ConsoleCapture console;
        // Unlike a folder the user declines, a malformed request returns an error to the peer.
        EXPECT_NE(request(c.selector, c.args), 0) << c.selector << " " << c.args.size();
        EXPECT_TRUE(console.mentions(std::string(c.selector) + " expects")) << c.selector;
    }
    // In the last case the first pair is valid and the second is not. That a is still unlisted
    // shows that the arguments are checked as a whole before any folder is added.
    EXPECT_FALSE(listed(a));
}

TEST_F(RemotePathSync, GetallpathsListsTopFoldersWithTheirFlagsInListOrder) {
    pathlist_addpathbyname(PATHLIST_SEARCH, gensym(a.c_str()), 1);
    pathlist_addpathbyname(PATHLIST_SEARCH, gensym(outside.c_str()), 0);
    t_atom rv;
    atom_setlong(&rv, 0);
    ASSERT_EQ(request("getallpaths", {}, &rv), 0);
    // The result is an atomarray object handed back inside the atom; the caller owns it and frees
    // it at the end.
    ASSERT_EQ(rv.a_type, ATOMTYPE_OBJ);
    auto *list = static_cast<t_atomarray *>(static_cast<void *>(rv.a_w.w_obj));
    int32_t n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(list, &n, &atoms);
    int tops = 0;
    // A node whose id equals its root was added by itself; nodes found by walking carry the id of
    // the folder the walk began from.
    for (t_pathnode *node = *path_searchlist(); node; node = node->next) tops += node->id == node->root;
    ASSERT_EQ(n, 2 * tops);
    // Makes the index n - 4 below valid. The list may already hold other folders, so only the last
    // four atoms are compared: two pairs of path and flag, in the order of adding.
    ASSERT_GE(n, 4);
    EXPECT_EQ(std::string(atom_getsym(&atoms[n - 4])->s_name), a);
    EXPECT_EQ(atom_getlong(&atoms[n - 3]), 1);
    EXPECT_EQ(std::string(atom_getsym(&atoms[n - 2])->s_name), outside);
    EXPECT_EQ(atom_getlong(&atoms[n - 1]), 0);
    object_free(list);
}

TEST_F(RemotePathSync, OnlyPeersOnThisMachineAreReached) {
    struct Case {
        const char *address;
        bool local;
    } cases[] = {
        {"tesselremote://127.0.0.1:7474", true},  {"tesselremote://127.1.2.3:80", true},
        {"tesselremote://localhost:7474", true},  {"tesselremote://[::1]:7474", true},
        {"tfl64_735", true},                      // a local socket name
        {"tesselremote://10.0.0.5:7474", false},  {"tesselremote://example.org:7474", false},
        {"tesselremote://127.0.0.1.evil.org:80", false}, {"tesselremote://127.0.0.256:80", false},
        {"tesselremote://127.0.0.1", false},      {"x tesselremote://127.0.0.1:1", false},
        {"../tmp/socket", false},                 {"", false},
    };
    // The host must be a loopback address or localhost as a whole, followed by a port. A name that
    // merely begins with the loopback digits is refused, as are a number above 255, a missing port
    // and text before the scheme.
    for (const Case &c : cases) EXPECT_EQ(tessel::files::isLocalPeerAddress(c.address), c.local) << c.address;

    // An address on a private network is still another machine. The test for this comes before
    // connecting, so no proxy is made, nothing is sent and the console says why.
    linkTo("tesselremote://192.168.1.20:7474");
    ConsoleCapture console;
    pathlist_addpathbyname(PATHLIST_SEARCH, gensym(a.c_str()), 0);
    EXPECT_TRUE(connects.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(console.mentions("is not on this machine"));
}
