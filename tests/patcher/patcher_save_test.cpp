// Saving a patcher to its file: the file reads back as the patcher it was
// written from, the save moves the patcher to the file, and a save that
// cannot reach the disk changes neither the old file nor the patcher.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "patcher/patcher_record.h"
#include "patcher_support.h"
#include "support/console_capture.h"
#include "support/temp_folder.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/path.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/obex.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dependencies.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"

namespace fs = std::filesystem;
using namespace tessel::test;

namespace {

// Saves small patchers into a temporary folder and compares what lands on disk with what the
// patcher in memory would write. A test usually builds a patcher with sample(), saves it through
// jpatcher_saveto or the write messages, then checks the file text, the patcher's file name and
// its dirty flag together. fileJson() parses the file again, so its result can be set against
// writtenJson() of the live patcher. Some tests also change process-wide state, such as the file
// size limit or the object bound to the application's symbol, and put it back before the fixture
// is torn down.
class PatcherSave : public PatcherTest {
protected:
    void SetUp() override {
        PatcherTest::SetUp();
        ASSERT_TRUE(dir_.made());
        char name[MAX_PATH_CHARS] = {};
        // Saves take a folder id and a bare file name, so the folder's path is turned into an id
        // once here. The name buffer only satisfies the call and is not read. A fatal failure in
        // SetUp keeps the test body from running with folder_ still 0.
        ASSERT_EQ(path_frompathname(dir_.path().c_str(), &folder_, name), 0);
    }
    t_object *sample() {
        return make(patcherJson({objectBoxJson("obj-1", "ptest_obj 1 2", 30, 40),
                                 objectBoxJson("obj-2", "ptest_obj two", 30, 120),
                                 objectBoxJson("obj-3", "ptest_obj three", 200, 120)},
                                {cordJson("obj-1", 0, "obj-2", 0), cordJson("obj-1", 0, "obj-3", 0)}));
    }
    // Names in the folder other than the ones given: a staged copy left over.
    int strayFiles(const char *keep) {
        // The kept name itself need not exist for the count to be 0, so callers check that file's
        // content separately.
        int n = 0;
        for (auto &e : fs::directory_iterator(dir_.path()))
            if (e.path().filename() != keep) ++n;
        return n;
    }
    static std::string fileJson(const char *name, t_pathid path) {
        t_dictionary *d = nullptr;
        // A marker text instead of a null result lets the caller's string comparison fail and show
        // why, whether the read returned an error or gave no dictionary.
        if (dictionary_read(name, path, &d) != KERNEL_ERR_NONE || !d) return "<unreadable>";
        // The text is copied out before the dictionary is freed; the dictionary belongs to this
        // function once the read has succeeded.
        std::string text = jsonOf(d);
        object_free(d);
        return text;
    }
    TempFolder dir_{"tessel-patchersave"};
    t_pathid folder_ = 0;
};

} // namespace

TEST_F(PatcherSave, TheFileReadsBackAsThePatcherAndAWriteAfterAReadIsAFixedPoint) {
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    t_fourcc wave = 0;
    fourcc_fromsymbol(gensym("WAVE"), &wave);
    ASSERT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), wave), KERNEL_ERR_NONE);
    // Set by hand so that the 0 expected after the save can only come from the save clearing it.
    jpatcher_set_dirty(p, 1);
    ASSERT_EQ(jpatcher_saveto(p, "first.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);

    std::string bytes = dir_.read("first.tesselpat");
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.find("\r\n"), std::string::npos) << "patcher files end their lines in CR LF";
    // In a CR LF file the first "\n\t" sits one past the first "\r\n\t": in "{\r\n\t" they are at
    // 2 and 1. A bare line feed before a tab further up would move the left side forward. If
    // neither pattern occurs, npos + 1 wraps to 0 and the check fails too, so an indented line
    // must exist.
    EXPECT_EQ(bytes.find("\n\t"), bytes.find("\r\n\t") + 1) << "no bare line feeds";
    // Compares the parsed content; the byte comparison with reference.json below covers the layout
    // as well.
    EXPECT_EQ(fileJson("first.tesselpat", folder_), writtenJson(p));
    // The same bytes as the dictionary file writer makes of the same form.
    t_dictionary *d = dictionary_new();
    jpatcher_appendtodictionary(p, d);
    ASSERT_EQ(dictionary_write(d, "reference.json", folder_), KERNEL_ERR_NONE);
    object_free(d);
    EXPECT_EQ(bytes, dir_.read("reference.json"));

    // The patcher now belongs to the file and is saved.
    EXPECT_STREQ(jpatcher_get_filename(p)->s_name, "first.tesselpat");
    EXPECT_EQ(tessel::patcher::asPatcher(p)->vol, folder_);
    EXPECT_EQ(jpatcher_get_dirty(p), 0);

    // Read back and saved again, the file does not change.
    t_object *again = fileload_type("first.tesselpat", folder_, 0);
    ASSERT_NE(again, nullptr);
    made_.push_back(again);
    EXPECT_EQ(writtenJson(again), writtenJson(p));
    EXPECT_EQ(jpatcher_dependency_find(again, gensym("loop.wav"), wave), 0) << "with its dependencies";
    // A second name leaves the first file alone, and the bytes read from it earlier serve as the
    // reference.
    ASSERT_EQ(jpatcher_saveto(again, "second.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(dir_.read("second.tesselpat"), bytes);
}

TEST_F(PatcherSave, WriteSavesToTheOwnFileAndWriteasToTheNamedOne) {
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    {
        // A freshly made patcher has no file yet, so "write" has to report this on the console.
        // The inner scope ends the capture before the saves that follow.
        ConsoleCapture console;
        object_method(p, gensym("write"));
        EXPECT_TRUE(console.mentions("has no file to write to"));
    }
    std::string target = dir_.file("named.tesselpat");
    // The message gets one full path, while the checks below use the folder id and the bare name.
    // They hold only if the path was split into the same two parts.
    object_method(p, gensym("writeas"), gensym(target.c_str()));
    EXPECT_EQ(fileJson("named.tesselpat", folder_), writtenJson(p));
    EXPECT_STREQ(jpatcher_get_filename(p)->s_name, "named.tesselpat");

    // An edit, then "write": the own file follows, and the patcher is clean.
    object_method(p, gensym("dirty"));
    EXPECT_EQ(jpatcher_get_dirty(p), 1);
    t_object *box = jpatcher_get_firstobject(p);
    ASSERT_NE(box, nullptr);
    // Freeing a box is a real change of content, so the next save must produce different text.
    // Setting the dirty flag alone would leave the bytes the same.
    object_free(box);
    // Read after the edit but before "write", so the difference found below is the work of "write"
    // and not of the edit.
    std::string before = dir_.read("named.tesselpat");
    object_method(p, gensym("write"));
    EXPECT_NE(dir_.read("named.tesselpat"), before);
    EXPECT_EQ(fileJson("named.tesselpat", folder_), writtenJson(p));
    EXPECT_EQ(jpatcher_get_dirty(p), 0);
    EXPECT_EQ(strayFiles("named.tesselpat"), 0);
}

TEST_F(PatcherSave, ASaveThatCannotReachTheDiskKeepsTheOldFileTheNameAndTheDirtyState) {
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(jpatcher_saveto(p, "kept.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    const std::string old = "{ \"old\" : 1 }\r\n";
    // The first save gave the patcher its name and cleared its dirty flag. Replacing the content
    // with a short marker makes any later touch of the file visible, and the "dirty" message gives
    // the failed save a flag it must not clear.
    dir_.write("kept.tesselpat", old);
    object_method(p, gensym("dirty"));

    // Writes past a small size fail: the staged copy cannot be filled.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard limit copied from saved stays, so an ordinary
    // process may raise the soft one again. The text of three boxes and two cords does not fit in
    // 64 bytes.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    t_max_err err;
    {
        ConsoleCapture console;
        err = jpatcher_saveto(p, "kept.tesselpat", folder_, nullptr, 0);
        // The limit holds for the whole process, so it is lifted right after the save, before a
        // check can write output of its own to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        // The file system's own code: the file grew past its allowed size.
        EXPECT_TRUE(console.mentions("jpatcher_saveto: error " + std::to_string(EFBIG) + " writing kept.tesselpat"));
    }
    // The system's error number comes back unchanged as the result of the save, not as a general
    // failure code.
    EXPECT_EQ(err, EFBIG);
    EXPECT_EQ(dir_.read("kept.tesselpat"), old);
    EXPECT_EQ(strayFiles("kept.tesselpat"), 0) << "the staged copy is removed";
    EXPECT_EQ(jpatcher_get_dirty(p), 1);

    // A folder that is gone: nothing is made, the patcher keeps its file.
    TempFolder gone("tessel-patchersave-gone");
    t_pathid gonePath = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(gone.path().c_str(), &gonePath, name), 0);
    // The folder must exist while its id is looked up and is removed afterwards. This leaves an id
    // that was valid but now names a missing place.
    fs::remove_all(gone.path());
    {
        ConsoleCapture console;
        EXPECT_NE(jpatcher_saveto(p, "elsewhere.tesselpat", gonePath, nullptr, 0), KERNEL_ERR_NONE);
        EXPECT_TRUE(console.mentions("writing elsewhere.tesselpat"));
    }
    EXPECT_FALSE(fs::exists(gone.path()));
    // The name still comes from the first save in this test; neither failed save may replace it.
    EXPECT_STREQ(jpatcher_get_filename(p)->s_name, "kept.tesselpat");
    EXPECT_EQ(jpatcher_get_dirty(p), 1);
}

TEST_F(PatcherSave, AFolderWithoutWriteAccessKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "access bits do not bind the super-user";
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    const std::string old = "{ \"old\" : 1 }\r\n";
    dir_.write("locked.tesselpat", old);
    // Read and execute let the folder be listed and its files opened, but without the write bit no
    // entry can be created, renamed or removed in it. A staged copy therefore cannot be put there.
    fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
    t_max_err err = jpatcher_saveto(p, "locked.tesselpat", folder_, nullptr, 0);
    // Access is given back before the checks, so that the file can be read and the folder emptied
    // however they turn out.
    fs::permissions(dir_.path(), fs::perms::owner_all);
    EXPECT_NE(err, KERNEL_ERR_NONE);
    EXPECT_EQ(dir_.read("locked.tesselpat"), old);
}

TEST_F(PatcherSave, ASubpatcherSavedToAnotherFileKeepsItsOwnFile) {
    t_object *outer = make(patcherJson({boxJson("holder", "ptest_ui", 10, 10)}, {}));
    ASSERT_NE(outer, nullptr);
    t_object *holder = jpatcher_getboxbyid(outer, gensym("holder"));
    ASSERT_NE(holder, nullptr);
    // The first three flags are copied into the patcher's fields, and takesFile is the expected
    // outcome. Rows two and three set one link each, showing that either a parent or a box is
    // enough to keep the patcher from taking the file. Row four shows that editedabstraction
    // outweighs the box.
    struct Case {
        const char *what;
        bool inBox, linked, edited;
        bool takesFile;
    } cases[] = {
        {"a top patcher", false, false, false, true},
        {"a subpatcher of its parent", false, true, false, false},
        {"a subpatcher shown in a box", true, false, false, false},
        {"an abstraction edited in place", true, false, true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        t_object *p = sample();
        ASSERT_NE(p, nullptr);
        t_jpatcher *x = tessel::patcher::asPatcher(p);
        x->box = c.inBox ? holder : nullptr;
        x->parentpatcher = c.linked ? outer : nullptr;
        x->editedabstraction = c.edited;
        jpatcher_set_dirty(p, 1);
        // A new name for each round, sub0 to sub3, so a round cannot pass by reading the file of
        // the round before.
        const std::string file = "sub" + std::to_string(n++) + ".tesselpat";
        EXPECT_EQ(jpatcher_saveto(p, file.c_str(), folder_, nullptr, 0), KERNEL_ERR_NONE) << c.what;
        // The content must be written in all four cases; what differs is whether the patcher moves
        // to the file.
        EXPECT_EQ(fileJson(file.c_str(), folder_), writtenJson(p)) << c.what;
        EXPECT_EQ(std::string(jpatcher_get_filename(p)->s_name) == file, c.takesFile) << c.what;
        // The dirty flag follows the file: a patcher that keeps its own file still has unsaved
        // edits there, so its flag stays 1 although a copy was written.
        EXPECT_EQ(jpatcher_get_dirty(p), c.takesFile ? 0 : 1) << c.what;
        // The links were set by hand and holder never took this patcher in, so they are cleared
        // before teardown could follow them.
        x->box = nullptr;
        x->parentpatcher = nullptr;
    }
}

TEST_F(PatcherSave, TheEditsOfSubpatchersSavedWithTheFileAreSavedToo) {
    // A subpatcher within a subpatcher, and beside it one standing for an
    // abstraction, which has a file of its own.
    auto sub = [](const char *id, const std::string &inner) {
        // Builds the JSON of one box with a patcher inside it. The inner text goes straight into
        // the "boxes" list, so an empty string gives an empty subpatcher and the result of another
        // call nests one level deeper.
        return "{\"box\": {\"id\": \"" + std::string(id) + "\", \"tesselclass\": \"newobj\", \"text\": \"p " + id +
               "\", \"patcher\": {\"boxes\": [" + inner + "]}}}";
    };
    t_object *p = make(patcherJson({sub("outer", sub("inner", "")), sub("own", "")}, {}));
    ASSERT_NE(p, nullptr);
    auto held = [](t_object *patcher, const char *id) { return jbox_get_object(jpatcher_getboxbyid(patcher, gensym(id))); };
    // Declarators are initialised from left to right, so outer is ready when inner is looked up in
    // it.
    t_object *outer = held(p, "outer"), *inner = held(outer, "inner"), *own = held(p, "own");
    ASSERT_TRUE(jpatcher_is_patcher(inner) && jpatcher_is_patcher(own));
    // A folder id other than 0 is what marks this subpatcher as having a file of its own. It is
    // set back to 0 at the end of the test.
    tessel::patcher::asPatcher(own)->vol = folder_;
    jpatcher_set_dirty(inner, 1);
    jpatcher_set_dirty(own, 1);
    // The edit lies two levels down, inner within outer within p, and still shows at the top.
    ASSERT_EQ(jpatcher_get_dirty(p), 1) << "the edit inside counts for the file";
    ASSERT_EQ(jpatcher_saveto(p, "nested.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatcher_get_dirty(p), 0) << "saved with the file, the edit is no longer unsaved";
    EXPECT_EQ(jpatcher_get_dirty(outer), 0);
    EXPECT_EQ(jpatcher_get_dirty(inner), 0);
    // While own stays dirty, p already reads 0 above, so the edits of a patcher with its own file
    // do not count for the file around it.
    EXPECT_EQ(jpatcher_get_dirty(own), 1) << "a patcher of another file was not saved";
    tessel::patcher::asPatcher(own)->vol = 0;
}

TEST_F(PatcherSave, ASaverThatReportsDoneWritesInsteadOfThePatcher) {
    static long calls = 0;
    // Starts as a non-null address, so the nullptr expected later proves that the method stored
    // what it was given. The variables are static because lambdas without captures, needed here to
    // convert to plain function pointers, can still reach them.
    static void *handleGiven = &calls;
    static t_class *saverClass = nullptr;
    struct Saver {
        t_object ob;
    };
    // The class is registered under its name once per process and kept in the static pointer.
    if (!saverClass) {
        saverClass = class_new("ptest_saver", reinterpret_cast<method>(+[]() -> void * {
                                   return object_alloc(saverClass);
                               }),
                               nullptr, sizeof(Saver), nullptr, 0);
        // Given the patcher, the save handle (still empty) and the done flag.
        class_addmethod(saverClass, reinterpret_cast<method>(+[](Saver *, t_object *, t_handle handle, long *done) {
                            ++calls;
                            handleGiven = handle;
                            *done = 1;
                        }),
                        "goandsave", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), saverClass);
    }
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    t_object *saver = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_saver")));
    ASSERT_NE(saver, nullptr);
    tessel::patcher::asPatcher(p)->saver = saver;
    EXPECT_EQ(jpatcher_saveto(p, "byothers.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    // Detached before it is freed, so the patcher is not left with a pointer to a dead object.
    tessel::patcher::asPatcher(p)->saver = nullptr;
    object_free(saver);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(handleGiven, nullptr) << "the empty handle itself";
    // With the done flag set to 1 the save reports success, yet the patcher writes nothing of its
    // own.
    EXPECT_FALSE(fs::exists(dir_.path() / "byothers.tesselpat"));
}

TEST_F(PatcherSave, TheSaveTypeFollowsTheSnippetAndTheNamespace) {
    struct Case {
        const char *space;
        const char *type;
    } cases[] = {{"box", "JSON"}, {"jitter", "eJIT"}, {"rnbo", ""}, {"gen~x", "xGEN"}};
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    for (const Case &c : cases) {
        tessel::patcher::asPatcher(p)->classnamespace = gensym(c.space);
        EXPECT_STREQ(jpatcher_savefiletype(p)->s_name, c.type) << c.space;
        // Symbols are unique for each name, so comparing the two pointers compares the names.
        t_symbol *attr = object_attr_getsym(p, gensym("filetype"));
        EXPECT_EQ(attr, jpatcher_savefiletype(p)) << "the attribute is the save type";
    }
    tessel::patcher::asPatcher(p)->classnamespace = gensym("box");
}

// A patcher made a device for one test: its project set, the device
// marker stored, and the application object's name bound to a stand-in
// that answers the device messages. All of it is undone, and the stand-ins
// freed, when the test is done with it.
class AsDevice {
public:
    // The initialiser list reads the old binding of the application's symbol before the body
    // replaces it; the destructor needs that value. Project and application may be the same
    // object. Both pass into this object's ownership, while the patcher is merely borrowed.
    AsDevice(t_object *patcher, t_object *project, t_object *application)
        : patcher_(patcher), project_(project), application_(application), previous_(app()->s_thing) {
        setProject(project);
        object_obex_store(patcher, gensym("##atsd##"), nullptr);
        app()->s_thing = application;
    }
    // Runs at the end of the test body, before the fixture's teardown, so the patcher must still
    // be alive for setProject. The symbol and the project attribute are reset first, so neither
    // points at an object freed below.
    ~AsDevice() {
        app()->s_thing = previous_;
        setProject(nullptr);
        object_free(project_);
        // One object may play both roles; without this test it would be freed twice.
        if (application_ != project_) object_free(application_);
    }
    AsDevice(const AsDevice &) = delete;
    AsDevice &operator=(const AsDevice &) = delete;

private:
    static t_symbol *app() { return gensym("tessel"); }
    void setProject(t_object *project) {
        t_atom a;
        atom_setobj(&a, project);
        object_attr_setvalueof(patcher_, gensym("project"), 1, &a);
    }
    t_object *patcher_, *project_, *application_;
    void *previous_;
};

// A device is rewritten in the device file form around the data just
// written; after a failed write the file still holds the old device, which
// must not be wrapped a second time.
TEST_F(PatcherSave, ADeviceIsPackedOnlyAfterASuccessfulWrite) {
    static std::vector<std::string> packed;
    static t_class *standIn = nullptr;
    struct StandIn {
        t_object ob;
    };
    if (!standIn) {
        standIn = class_new("ptest_devicehost", reinterpret_cast<method>(+[]() -> void * {
                                return object_alloc(standIn);
                            }),
                            nullptr, sizeof(StandIn), nullptr, 0);
        class_addmethod(standIn, reinterpret_cast<method>(+[](StandIn *, t_symbol *, t_atom_long ac, t_atom *av) {
                            // The second argument is the file name. A call with fewer arguments is
                            // recorded as "?", which fails the comparison instead of reading past
                            // the list.
                            packed.push_back(ac >= 2 ? atom_getsym(av + 1)->s_name : "?");
                        }),
                        "makeatsd", ATOMTYPE_GIMME, 0);
        class_addmethod(standIn, reinterpret_cast<method>(+[](StandIn *) -> void * { return gensym("audio"); }),
                        "getatsdtype", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), standIn);
    }
    packed.clear();
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    // Two separate instances of one class record into the same list, so a pack request is noticed
    // whichever of them receives it.
    auto *host = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_devicehost")));
    auto *project = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_devicehost")));
    ASSERT_TRUE(host && project);
    AsDevice device(p, project, host);
    // Makes sure the patcher really counts as a device; otherwise the empty list after the failed
    // save would prove nothing.
    ASSERT_STREQ(jpatcher_savefiletype(p)->s_name, "atsd");

    TempFolder gone("tessel-patchersave-gone");
    t_pathid gonePath = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(gone.path().c_str(), &gonePath, name), 0);
    fs::remove_all(gone.path());
    {
        ConsoleCapture console;
        EXPECT_NE(jpatcher_saveto(p, "failed.atsd", gonePath, nullptr, 0), KERNEL_ERR_NONE);
    }
    EXPECT_TRUE(packed.empty()) << "a failed write is not packed";
    EXPECT_EQ(jpatcher_saveto(p, "device.atsd", folder_, nullptr, 0), KERNEL_ERR_NONE);
    // Exactly one entry over both saves, naming the file that was written.
    EXPECT_EQ(packed, std::vector<std::string>{"device.atsd"});
}

namespace {

// A device's project and the application object in one, which answers
// its device kind as a code and records the kind the save packs.
struct KindProject {
    t_object ob;
    static inline t_fourcc code = 0;
    static inline std::vector<std::string> kinds;
    static t_class *klass() {
        // The static is initialised on the first call and registers the class just once. The
        // constructor lambda calls klass() again, which works because it runs when an object is
        // made, after this initialisation has finished.
        static t_class *c = [] {
            t_class *k = class_new("ptest_kindproject",
                                   reinterpret_cast<method>(+[]() -> void * { return object_alloc(klass()); }), nullptr,
                                   sizeof(KindProject), nullptr, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](KindProject *) -> void * {
                                // The code travels in the pointer-sized return value, so a code of
                                // 0 arrives as a null pointer.
                                return reinterpret_cast<void *>(uintptr_t(code));
                            }),
                            "getatsdtype", ATOMTYPE_CANT, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](KindProject *, t_symbol *, t_atom_long ac, t_atom *av) {
                                // Here the first argument matters, the kind as a symbol; a missing
                                // argument or one of another type is recorded as "?".
                                kinds.push_back(ac >= 1 && atom_gettype(av) == ATOMTYPE_SYM ? atom_getsym(av)->s_name : "?");
                            }),
                            "makeatsd", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }
};

} // namespace

TEST_F(PatcherSave, ADeviceIsPackedAsTheKindItsProjectNames) {
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    // Called for its side effect: the class must be registered before object_new can find it by
    // name.
    KindProject::klass();
    auto *project = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_kindproject")));
    ASSERT_NE(project, nullptr);
    AsDevice device(p, project, project);
    struct Case {
        const char *code;
        const char *kind;
    } cases[] = {{"iiii", "instrument"}, {"mmmm", "midi"}, {"aaaa", "audio"}, {"", "audio"}};
    for (const Case &c : cases) {
        // Reset in each round, because the row with the empty text sets no code. Otherwise it
        // would inherit "aaaa" from the row before and give "audio" without testing the default.
        KindProject::code = 0;
        if (*c.code) fourcc_fromsymbol(gensym(c.code), &KindProject::code);
        KindProject::kinds.clear();
        EXPECT_EQ(jpatcher_saveto(p, "kind.atsd", folder_, nullptr, 0), KERNEL_ERR_NONE) << c.code;
        EXPECT_EQ(KindProject::kinds, std::vector<std::string>{c.kind}) << c.code;
    }
}

namespace {

// A device's project and the application object in one: it builds the
// device's data on "buildtohandle" (failing with `freezeError` when set)
// and records what the save asks of it.
struct FreezingProject {
    t_object ob;
    static inline std::vector<std::string> calls;
    static inline t_max_err freezeError = 0;
    // The method reads savepath through this pointer, so it must be set before a frozen device is
    // saved.
    static inline t_object *patcher = nullptr;
    static t_class *klass() {
        static t_class *c = [] {
            t_class *k = class_new("ptest_freezingproject",
                                   reinterpret_cast<method>(+[]() -> void * { return object_alloc(klass()); }), nullptr,
                                   sizeof(FreezingProject), nullptr, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](FreezingProject *, t_handle *h, t_atom_long a, t_atom_long b) -> void * {
                                // Records both arguments and the patcher's savepath at the moment
                                // of the call, since the save resets savepath before it returns.
                                calls.push_back("buildtohandle " + std::to_string(a) + " " + std::to_string(b) +
                                                " savepath " +
                                                std::to_string(tessel::patcher::asPatcher(patcher)->savepath));
                                // Leaves before a handle is made, so on failure the caller's
                                // handle stays as it was.
                                if (freezeError) return reinterpret_cast<void *>(intptr_t(freezeError));
                                // The array holds 6 letters, a zero byte, 4 letters and the
                                // closing zero, 12 in all; sizeof less 1 gives the 11 bytes of
                                // data. The zero in the middle shows whether the data is written
                                // by its size or cut off as text.
                                const char bytes[] = "FROZEN\0DATA";
                                *h = sysmem_newhandle(sizeof bytes - 1);
                                std::memcpy(**h, bytes, sizeof bytes - 1);
                                return nullptr;
                            }),
                            "buildtohandle", ATOMTYPE_CANT, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](FreezingProject *) -> void * { return gensym("audio"); }),
                            "getatsdtype", ATOMTYPE_CANT, 0);
            class_addmethod(k, reinterpret_cast<method>(+[](FreezingProject *, t_symbol *, t_atom_long ac, t_atom *av) {
                                calls.push_back(std::string("makeatsd ") + (ac >= 2 ? atom_getsym(av + 1)->s_name : "?"));
                            }),
                            "makeatsd", ATOMTYPE_GIMME, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }
};

} // namespace

TEST_F(PatcherSave, AFrozenDeviceIsFrozenAgainByItsProjectAndItsDataWrittenAsTheyAre) {
    t_object *p = sample();
    ASSERT_NE(p, nullptr);
    FreezingProject::klass();
    auto *project = static_cast<t_object *>(object_new(gensym("nobox"), gensym("ptest_freezingproject")));
    ASSERT_NE(project, nullptr);
    AsDevice device(p, project, project);
    FreezingProject::patcher = p;
    const std::string folderText = std::to_string(folder_);

    // The first two rows expect the same calls: no entry and an entry of 0 both mean not frozen. A
    // frozen device is built first and packed afterwards. In the last row the error 9 comes back
    // as the save's result, with no packing, no file and no completion message.
    struct Case {
        const char *file;
        t_atom_long frozen; // -1: no "frozen" entry
        t_max_err freezeError;
        t_max_err result;
        std::vector<std::string> calls;
        bool freezingPosted, completePosted, written;
    } cases[] = {
        {"plain.atsd", -1, 0, 0, {"makeatsd plain.atsd"}, false, false, true},
        {"unfrozen.atsd", 0, 0, 0, {"makeatsd unfrozen.atsd"}, false, false, true},
        {"frozen.atsd", 1, 0, 0, {"buildtohandle 1 0 savepath " + folderText, "makeatsd frozen.atsd"}, true, true, true},
        {"failed.atsd", 1, 9, 9, {"buildtohandle 1 0 savepath " + folderText}, true, false, false},
    };
    for (const Case &c : cases) {
        // The entry stays on the patcher between rows, so each row stores its own value or removes
        // the entry.
        if (c.frozen >= 0) object_obex_storelong(p, gensym("frozen"), c.frozen);
        else object_obex_chuck(p, gensym("frozen"));
        FreezingProject::calls.clear();
        FreezingProject::freezeError = c.freezeError;
        ConsoleCapture console;
        EXPECT_EQ(jpatcher_saveto(p, c.file, folder_, nullptr, 0), c.result) << c.file;
        EXPECT_EQ(FreezingProject::calls, c.calls) << c.file;
        EXPECT_EQ(console.contains("freezing device..."), c.freezingPosted) << c.file;
        EXPECT_EQ(console.contains("freeze complete"), c.completePosted) << c.file;
        EXPECT_EQ(fs::exists(dir_.path() / c.file), c.written) << c.file;
        // savepath holds the folder only during the save and must return to 0 after the failed one
        // as well.
        EXPECT_EQ(tessel::patcher::asPatcher(p)->savepath, 0) << c.file;
    }
    // The length is given because a string built from the literal alone would stop at the zero
    // byte, after 6 characters.
    EXPECT_EQ(dir_.read("frozen.atsd"), std::string("FROZEN\0DATA", 11)) << "the device's data, byte for byte";
    EXPECT_NE(dir_.read("plain.atsd").find("\"patcher\""), std::string::npos) << "nothing frozen: the patcher's text";
    // The pointer is static and would outlive the patcher of this test.
    FreezingProject::patcher = nullptr;
}

// A top patcher lists what a reader of its file needs: here the sample's
// abstraction, found beside it, with the folder it lies in and, while the
// file is saved, that folder from the one saved into.
TEST_F(PatcherSave, TheDependencyCacheListsTheFilesThePatcherNeeds) {
    t_pathid sampleFolder = 0;
    char name[MAX_PATH_CHARS] = {};
    ASSERT_EQ(path_frompathname(TESSEL_SAMPLE_DIR, &sampleFolder, name), 0);
    ConsoleCapture quiet;
    t_object *p = fileload("main.tesselpat", sampleFolder);
    ASSERT_NE(p, nullptr);
    made_.push_back(p);
    const std::string written = writtenJson(p);
    char bootpath[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(sampleFolder, "", bootpath), 0);
    // The expected path goes through the same kind of conversion as the one in the cache, so the
    // two can be compared as text.
    ASSERT_EQ(path_nameconform(bootpath, conformed, PATH_STYLE_DEFAULT, PATH_TYPE_ANY), 0);
    // Spelled out with line ends and tabs, so the order of the entries and their depth are checked
    // too: "bootpath" must follow "name" directly.
    const std::string entry = std::string("\"name\" : \"sample_voice.tesselpat\",\r\n\t\t\t\t\"bootpath\" : \"") +
                              conformed + "\",\r\n";
    EXPECT_NE(written.find(entry), std::string::npos) << written;
    EXPECT_NE(written.find("\"type\" : \"JSON\",\r\n\t\t\t\t\"implicit\" : 1"), std::string::npos) << written;
    // Outside a save there is no target folder that the path could be relative to.
    EXPECT_EQ(written.find("patcherrelativepath"), std::string::npos) << "no save is in progress";
    ASSERT_EQ(jpatcher_saveto(p, "copy.tesselpat", folder_, nullptr, 0), KERNEL_ERR_NONE);
    // Worked out from the names alone, without looking at the disk, and with forward slashes:
    // /a/samples seen from /a/out becomes ../samples.
    const std::string relative =
        fs::path(bootpath).lexically_relative(dir_.path()).generic_string();
    EXPECT_NE(dir_.read("copy.tesselpat").find("\"patcherrelativepath\" : \"" + relative + "\""), std::string::npos)
        << dir_.read("copy.tesselpat");
}
