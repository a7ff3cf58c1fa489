// A patcher whose box says "qlv.peaklim~" loads the plug-in by that class
// name, as the application loads its own: from inside the container the
// patcher comes from (copied out to the private temporary folder first), or
// from a folder of the search path. Each way needs a process of its own,
// since a class loads once per run: the build runs each test alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tessel/tessel.h"

namespace {

const char *const kPatcher = "limiter_rack.tesselpat";
const char *const kPluginFile = "qlv.peaklim~.tse64";

class PeaklimLoadingRuntime : public ::testing::Environment {
public:
    void SetUp() override { runtime_startup(); }
    void TearDown() override { runtime_shutdown(); }
};
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new PeaklimLoadingRuntime);

t_pathid folderId(const std::string &folder) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname(folder.c_str(), &id, name) == 0 ? id : 0;
}

class PeaklimLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(class_findbyname(gensym("box"), gensym("qlv.peaklim~")), nullptr)
            << "each loading test runs in a process of its own";
    }
    void TearDown() override {
        if (patcher) object_free(patcher);
    }

    // The patcher's one box holds a limiter with its inlets and outlets.
    void expectTheLimiterBox() {
        ASSERT_NE(patcher, nullptr);
        t_object *box = jpatcher_get_firstobject(patcher);
        ASSERT_NE(box, nullptr);
        t_object *limiter = jbox_get_object(box);
        ASSERT_NE(limiter, nullptr);
        EXPECT_EQ(object_classname(limiter), gensym("qlv.peaklim~"));
        EXPECT_EQ(inlet_count(limiter), 2);
        EXPECT_EQ(outlet_count(limiter), 4);
    }

    t_object *patcher = nullptr;
};

} // namespace

TEST_F(PeaklimLoading, FromTheContainerThePatcherComesFrom) {
    t_xpcoll *coll = xpcoll_open("limiter_rack.tsf", folderId(PEAKLIM_CONTAINER_DIR), 0x74734063 /* ts@c */, 0, 0,
                                 nullptr);
    ASSERT_NE(coll, nullptr);
    xpcoll_reference(coll);
    const int32_t errors = errorcount_get();
    patcher = fileload(kPatcher, xpcoll_getvol(coll));
    expectTheLimiterBox();
    EXPECT_EQ(errorcount_get(), errors);

    const char *tmp = std::getenv("TMPDIR");
    std::string copied = std::string(tmp && *tmp ? tmp : "/tmp") + "/peaklim_loading_tests64/" + kPluginFile;
    struct stat st {};
    EXPECT_EQ(stat(copied.c_str(), &st), 0) << copied;
    object_free(patcher);
    patcher = nullptr;
    xpcoll_dereference(coll);
}

TEST_F(PeaklimLoading, FromAFolderOfTheSearchPath) {
    path_addnamed(PATHLIST_SEARCH, PEAKLIM_PLUGIN_DIR, 0);
    const int32_t errors = errorcount_get();
    patcher = fileload(kPatcher, folderId(PEAKLIM_PATCHER_DIR));
    expectTheLimiterBox();
    EXPECT_EQ(errorcount_get(), errors);
    // One of the runtime's own plug-ins, of the runtime's own version.
    const t_pathid plugins = folderId(PEAKLIM_PLUGIN_DIR);
    EXPECT_EQ(objectproperties_get(gensym(kPluginFile), plugins, gensym("h31factoryexternal")), gensym("yes"));
    EXPECT_EQ(factoryexternal_checkversion(kPluginFile, plugins, "qlv.peaklim~", 0), 0);
}
