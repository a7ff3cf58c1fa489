// Loading the patcher of a device file: JSON text or a frozen device's
// container held in memory, the record of the device load, and a patcher
// version the global object refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/device_file_internal.h"
#include "files/fourcc.h"
#include "files/path_table.h"
#include "patcher_support.h"
#include "support/temp_folder.h"
#include "tessel/files/container.h"
#include "tessel/files/container_writer.h"
#include "tessel/files/device_file.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/path_lists.h"
#include "tessel/kernel/atom.h"
#include "tessel/object/attribute_access.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/event_context.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;
using tessel::files::fourcc;

namespace {

// The first character lands in the top byte, so "JSON" becomes 0x4A534F4E whatever the byte order
// of the machine. The casts to uint8_t keep a character above 127 from sign-extending into the
// bytes over it. Four characters are read without a check, so c must hold at least four.
t_fourcc code(const char *c) {
    return t_fourcc(uint8_t(c[0])) << 24 | t_fourcc(uint8_t(c[1])) << 16 | t_fourcc(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// Two boxes and no cords: the loads below recognise this patcher again by its box count of 2.
std::string twoBoxes() {
    return patcherJson({objectBoxJson("obj-1", "ptest_obj a", 0, 0), objectBoxJson("obj-2", "ptest_obj b", 0, 40)}, {});
}

std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A container file whose main entry is the patcher, beside a media entry.
std::string containerBytes(const TempFolder &folder, const std::string &patcher) {
    // The result is empty when the container cannot be created, which the caller asserts against
    // before it loads anything. The folder goes through the path table first because the container
    // calls take a path id, not a folder name.
    t_xpcoll *x = nullptr;
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
    if (xpcoll_create("frozen.tsf", path, &x) != 0) return "";
    auto add = [x](const std::string &bytes, const char *name, const char *type, int32_t flags) {
        // The handle stays this lambda's own: sized to the bytes, filled, passed to the container
        // and freed right after.
        t_handle h = sysmem_newhandle(bytes.size());
        std::memcpy(*h, bytes.data(), bytes.size());
        xpcoll_addhandle(x, h, name, code(type), 0, 0, flags, 0);
        sysmem_freehandle(h);
    };
    add(patcher, "device.tesselpat", "JSON", XPCENTRY_FLAG_MAIN);
    add("sound", "drum.wav", "WAVE", 0);
    // The container is finished and freed before its file is read back, so the bytes returned are
    // those of a completed file.
    xpcoll_finishwrite(x);
    object_free(x);
    return readAll(folder.file("frozen.tsf"));
}

// A device load's record while it lives, as the file loader keeps one.
struct DeviceLoad {
    // The dictionary goes in as the object of the event context. The loader writes what it finds
    // there, and the tests read it from load.info.
    DeviceLoad() : info(dictionary_new()) {
        eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_ATSD, 0, reinterpret_cast<t_object *>(info));
    }
    // The context ends first, so that it does not point at a freed dictionary. What a test wants
    // from info must be read before this runs.
    ~DeviceLoad() {
        eventcontext_end();
        object_free(info);
    }
    t_dictionary *info;
};

class DeviceLoadTest : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        file_type_table_init(); // the container sniffer
    }
};

TEST_F(DeviceLoadTest, AJsonDeviceFileLoadsAsAPatcher) {
    TempFolder folder("device_load");
    const std::string bytes = tessel::files::deviceFileBytes(fourcc("iiii"), "notes", twoBoxes());
    std::ofstream(folder.file("synth.atsd"), std::ios::binary) << bytes;
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
    t_object *p = lowload_jpatcher_fromfile("synth.atsd", path, fourcc("atsd"), 0, nullptr, 0);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    EXPECT_EQ(jpatcher_get_count(p), 2);
    // A JSON device carries no container, in contrast to the frozen one below, so the patcher has
    // no collective to hold.
    EXPECT_EQ(jpatcher_get_collective(p), nullptr);
    EXPECT_EQ(eventcontext_getpatcherload(), nullptr); // the load's record is gone with it
}

TEST_F(DeviceLoadTest, TheDeviceTypeGoesIntoTheLoadRecordForKnownTypesOnly) {
    TempFolder folder("device_type");
    t_pathid path = tessel::files::pathTableAdd(folder.path().string());
    struct Case {
        const char *type;
        bool stored;
    } cases[] = {{"iiii", true}, {"aaaa", true}, {"mmmm", true}, {"xxxx", false}};
    // The passes share one file name, so the file is truncated and rewritten, but not the record:
    // with a fresh DeviceLoad, a type stored by an earlier pass cannot answer for a later one.
    for (const Case &c : cases) {
        std::ofstream(folder.file("d.atsd"), std::ios::binary | std::ios::trunc)
            << tessel::files::deviceFileBytes(code(c.type), "", twoBoxes());
        DeviceLoad load;
        t_handle h = nullptr;
        ASSERT_EQ(loader_loadatsd_tohandle("d.atsd", int16_t(path), &h), 0);
        sysmem_freehandle(h);
        t_atom_long type = 0;
        // A result of zero means the key was found. For "xxxx" the load itself still succeeds but
        // leaves no atsdtype entry; for "iiii" the entry is 0x69696969, the characters packed as
        // code() packs them.
        EXPECT_EQ(dictionary_getlong(load.info, gensym("atsdtype"), &type) == 0, c.stored) << c.type;
        if (c.stored) {
            EXPECT_EQ(type, t_atom_long(code(c.type))) << c.type;
        }
    }
}

TEST_F(DeviceLoadTest, AFrozenDeviceRunsFromItsContainerInMemory) {
    TempFolder folder("device_frozen");
    const std::string coll = containerBytes(folder, twoBoxes());
    ASSERT_FALSE(coll.empty());
    // Declared outside the block because the patcher must outlive the load's record, which ends at
    // the closing brace. The checks after it show that the patcher and its container do not need
    // that record.
    t_object *p = nullptr;
    int16_t vol = 0;
    {
        DeviceLoad load;
        p = lowload_jpatcher_fromatsd_data(gensym("frozen.atsd"), coll.data(), t_atom_long(coll.size()), nullptr);
        ASSERT_NE(p, nullptr);
        t_atom_long frozen = 0;
        EXPECT_EQ(dictionary_getlong(load.info, gensym("frozen"), &frozen), 0);
        EXPECT_EQ(frozen, 1);
        // The record and the patcher must name the same container object, compared here while
        // load.info still exists.
        t_object *recorded = nullptr;
        EXPECT_EQ(dictionary_getobject(load.info, gensym("collective"), &recorded), 0);
        EXPECT_EQ(recorded, jpatcher_get_collective(p));
    }
    EXPECT_EQ(jpatcher_get_count(p), 2);
    auto *container = reinterpret_cast<t_xpcoll *>(jpatcher_get_collective(p));
    ASSERT_NE(container, nullptr);
    // The id is kept in a local because the container can no longer be asked for it once the
    // patcher is freed.
    vol = xpcoll_getvol(container);
    EXPECT_NE(xpcoll_findentry(container, gensym("drum.wav")), nullptr); // its media are found in it
    EXPECT_EQ(xpcoll_findbyvol(vol), container);
    // Freed by hand and not put in made_, since the next check needs the container to be gone
    // already.
    object_free(p);
    EXPECT_EQ(xpcoll_findbyvol(vol), nullptr); // freed with the patcher that held it
}

TEST_F(DeviceLoadTest, BadChunksGiveNoPatcher) {
    const std::string text = twoBoxes();
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"truncated container", std::string("ts@c") + std::string(40, '\0')},
        {"not JSON", "this is no patcher"},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        // The length goes along with the bytes because the first case contains zeros: 4 characters
        // and 40 zeros make 44 bytes, where a C string would end after 4.
        t_object *p = lowload_jpatcher_fromatsd_data(gensym("bad"), c.bytes.data(), t_atom_long(c.bytes.size()), nullptr);
        // Two outcomes pass here: no patcher, or one without boxes, which then has to be freed.
        if (p) {
            // Text that parses to nothing makes an empty patcher at most.
            EXPECT_EQ(jpatcher_get_count(p), 0) << c.what;
            object_free(p);
        }
    }
}

TEST_F(DeviceLoadTest, OpenatsdShowsTheDevicesPatcherUnderTheTestName) {
    registerTestViewClass();
    TempFolder folder("device_open");
    std::ofstream(folder.file("shown.atsd"), std::ios::binary)
        << tessel::files::deviceFileBytes(code("mmmm"), "", twoBoxes());
    // The message carries a bare file name, so the folder has to be on the search list for the
    // file to be found. It is taken off again at the end, or later lookups would still search a
    // temporary folder.
    ASSERT_EQ(path_addnamed(PATHLIST_SEARCH, folder.path().c_str(), 0), 0);
    // Views are counted relative to this number, so views left in the list from before do not
    // disturb the test.
    size_t before = testViews().size();
    clearPatcherLog();
    t_atom name;
    atom_setsym(&name, gensym("shown.atsd"));
    tessel::files::openatsdMessage(nullptr, nullptr, 1, &name);
    ASSERT_EQ(testViews().size(), before + 1);
    auto *p = static_cast<t_object *>(object_attr_getobj(testViews().back(), gensym("patcher")));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_get_count(p), 2);
    EXPECT_EQ(jpatcher_get_title(p), gensym("testdevice"));
    EXPECT_NE(std::find(patcherLog().begin(), patcherLog().end(), "view:vis"), patcherLog().end());
    made_.push_back(p);
    // A name found nowhere opens nothing.
    atom_setsym(&name, gensym("nowhere.atsd"));
    tessel::files::openatsdMessage(nullptr, nullptr, 1, &name);
    EXPECT_EQ(testViews().size(), before + 1);
    path_removepath(tessel::files::pathTableAdd(folder.path().string()));
}

// A global object whose version check refuses patchers of version 99.
struct Checker {
    t_object ob;
};
// The answer travels as a pointer: non-null, for 99, refuses the patcher, and null lets it load.
void *refuseNinetyNine(Checker *, t_atom_long major) { return reinterpret_cast<void *>(major == 99); }

TEST_F(DeviceLoadTest, APatcherVersionTheGlobalObjectRefusesIsNotLoaded) {
    // A static local, so the class is made and registered once even if the test body runs again in
    // the same process.
    static t_class *c = [] {
        t_class *k = class_new("device_version_checker", nullptr, nullptr, int32_t(sizeof(Checker)), nullptr, 0, 0);
        class_addmethod(k, reinterpret_cast<method>(refuseNinetyNine), "checkpatcherversion", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *checker = static_cast<t_object *>(object_alloc(c));
    t_symbol *tessel = gensym("tessel");
    // The symbol's object is saved here and put back before the checker is freed; otherwise
    // "tessel" would go on pointing at a freed object in later tests.
    void *saved = tessel->s_thing;
    tessel->s_thing = checker;
    auto versioned = [](int major) {
        return std::string(R"({"patcher": {"appversion": {"major": )") + std::to_string(major) +
               R"(, "minor": 0, "revision": 0}, "boxes": [], "lines": []}})";
    };
    const std::string old = versioned(7), future = versioned(99);
    t_object *p = lowload_jpatcher_fromatsd_data(gensym("v"), old.data(), t_atom_long(old.size()), nullptr);
    // EXPECT and not ASSERT: an early return here would skip the lines that put the symbol's
    // object back.
    EXPECT_NE(p, nullptr);
    if (p) object_free(p);
    EXPECT_EQ(lowload_jpatcher_fromatsd_data(gensym("v"), future.data(), t_atom_long(future.size()), nullptr), nullptr);
    tessel->s_thing = saved;
    object_free(checker);
}

} // namespace

TEST_F(DeviceLoadTest, TheTopPatcherOfADeviceLoadShowsTheDeviceToolbar) {
    auto toolbar = [](t_object *p) {
        // A null symbol is turned into empty text, because building a std::string from a null
        // pointer is undefined.
        t_symbol *s = object_attr_getsym(p, gensym("toolbarid"));
        return std::string(s ? s->s_name : "");
    };
    t_object *outside = make(twoBoxes());
    ASSERT_NE(outside, nullptr);
    EXPECT_NE(toolbar(outside), "projectpatcher");
    DeviceLoad load;
    // The order matters: the first patcher made during the load becomes the one it records, and
    // the second, made in the same way, keeps its ordinary toolbar.
    t_object *top = make(twoBoxes());
    t_object *inner = make(twoBoxes());
    ASSERT_NE(top, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(toolbar(top), "projectpatcher");
    EXPECT_NE(toolbar(inner), "projectpatcher") << "only the patcher the load records";
}
