// Plug-ins found by class name and loaded into a host that links only
// libTesselAPI, as the application does: from a folder of the search path,
// from inside a container, and the choice between an older factory plug-in
// in a container and the same plug-in on the search path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "tessel/tessel.h"

namespace {

const std::string kPlugins = TESSEL_TEST_PLUGIN_DIR;

class Runtime : public ::testing::Environment {
public:
    void SetUp() override {
        runtime_startup();
        path_addnamed(PATHLIST_SEARCH, (kPlugins + "/search").c_str(), 0);
    }
    void TearDown() override { runtime_shutdown(); }
};

t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname(folder.c_str(), &id, name) == 0 ? id : 0;
}

const char *loadedVersion(const char *classname) {
    return static_cast<const char *>(gensym((std::string(classname) + "_loaded").c_str())->s_thing);
}

// The container of plug-ins, open while the test runs.
class PluginContainer : public ::testing::Test {
protected:
    void SetUp() override {
        coll = xpcoll_open("plugins.tsf", folderId(kPlugins), 0x74734063 /* ts@c */, 0, 0, nullptr);
        ASSERT_NE(coll, nullptr);
        xpcoll_reference(coll);
    }
    void TearDown() override { xpcoll_dereference(coll); }
    t_xpcoll *coll = nullptr;
};

} // namespace

TEST(PluginLoading, ClassesOfBothInterfacesComeFromAFolderOfTheSearchPath) {
    t_atom five;
    atom_setlong(&five, 5);
    // The name is folded to find the registered class.
    t_object *current = newobj_create_byname(gensym("TPLCurrent"), 1, &five, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(object_classname(current)->s_name, "tplcurrent");
    EXPECT_EQ(t_atom_long(object_method(current, gensym("value"))), 5);
    EXPECT_STREQ(loadedVersion("tplcurrent"), "7.3.5"); // ext_main, not main
    object_free(current);

    t_atom three;
    atom_setlong(&three, 3);
    t_object *older = newobj_create_byname(gensym("tplolder"), 1, &three, nullptr);
    ASSERT_NE(older, nullptr);
    EXPECT_NE(class_findbyname_casefree(gensym("box"), gensym("tplolder")), nullptr);
    object_free(older);
}

TEST_F(PluginContainer, APluginInsideAContainerIsExtractedToThePrivateTemporaryFolderAndLoaded) {
    t_object *boxed = newobj_create_byname(gensym("tplboxed"), 0, nullptr, nullptr);
    ASSERT_NE(boxed, nullptr);
    EXPECT_STREQ(object_classname(boxed)->s_name, "tplboxed");
    object_free(boxed);

    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/plugin_loading_tests64";
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(stat((folder + "/tplboxed.tse64").c_str(), &st), 0);
}

TEST_F(PluginContainer, AnOlderFactoryPluginInAContainerLosesToTheSameOnTheSearchPath) {
    t_object *x = newobj_create_byname(gensym("tplfactory"), 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(loadedVersion("tplfactory"), "7.3.5");
    object_free(x);
}

// A patcher's file lists the plug-ins its boxes need, except those that
// say they ship with the runtime (tplcurrent's properties do; tplolder has
// none).
TEST(PluginLoading, TheDependencyCacheListsOnlyPluginsThatDoNotShipWithTheRuntime) {
    t_object *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(newobject_fromboxtext(p, "tplcurrent 1"), nullptr);
    ASSERT_NE(newobject_fromboxtext(p, "tplolder 2"), nullptr);
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &inner), KERNEL_ERR_NONE);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(inner), gensym("dependency_cache"), &ac, &av),
              KERNEL_ERR_NONE);
    std::vector<std::string> names;
    for (t_atom_long i = 0; i < ac; ++i) {
        t_symbol *name = nullptr;
        if (atom_gettype(av + i) == ATOMTYPE_OBJ &&
            dictionary_getsym(reinterpret_cast<t_dictionary *>(atom_getobj(av + i)), gensym("name"), &name) == 0)
            names.push_back(name->s_name);
    }
    EXPECT_EQ(names, std::vector<std::string>{"tplolder.tse64"});
    object_free(d);
    object_free(p);
}

TEST(PluginLoading, AMissingClassIsReportedOnce) {
    int32_t before = errorcount_get();
    EXPECT_EQ(newobj_create_byname(gensym("tpl_nowhere"), 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(errorcount_get(), before + 1);
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new Runtime);
    return RUN_ALL_TESTS();
}
