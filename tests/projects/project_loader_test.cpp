// Projects, zipped projects and lessons opened through the loader as the
// program opens a file by its type: the results the loader gives, the
// objects made, what a project answers, the lesson list's notice, and the
// shutdown's cleanup of the folders zipped projects were unpacked into.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/package_install_internal.h"
#include "files/packages_internal.h"
#include "projects/lesson.h"
#include "projects/project.h"
#include "support/console_capture.h"
#include "support/queue_drain.h"
#include "support/temp_folder.h"
#include "tessel/app/recent.h"
#include "tessel/files/loading.h"
#include "tessel/files/packages.h"
#include "tessel/files/path.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/object/registry.h"

using namespace tessel::projects;
using tessel::test::ConsoleCapture;
using tessel::test::TempFolder;

namespace {

// Turns a system path into a path id, with a slash added so that the last part counts as the
// folder. Gives 0 on failure.
t_pathid folderOf(const std::filesystem::path &p) {
    t_pathid id = 0;
    char name[MAX_PATH_CHARS];
    return path_frompathname((p.string() + "/").c_str(), &id, name) == 0 ? id : 0;
}

// Compares symbols by address, which works because gensym returns the same symbol for the same
// text. Returns the first open project with that name, or null.
t_object *projectNamed(const char *name) {
    for (t_object *p : project_openprojects())
        if (object_attr_getsym(p, gensym("name")) == gensym(name)) return p;
    return nullptr;
}

// Packs a folder with the program's own archive writer ("tesselzlib").
std::string zipFolder(const std::filesystem::path &folder, const std::filesystem::path &archive) {
    t_object *writer = tessel::files::newArchiveReader();
    EXPECT_NE(writer, nullptr);
    // The archive is named without its extension, which goes in as a separate argument: "band"
    // becomes "band.tesselzip" on disk, so it can sit beside the folder "band" it was made from. A
    // null result means success.
    void *failed = object_method(writer, gensym("zipext"), gensym(folder.c_str()), gensym(archive.c_str()),
                                 gensym(".tesselzip"));
    EXPECT_EQ(failed, nullptr);
    object_free(writer);
    return archive.filename().string() + ".tesselzip";
}

} // namespace

TEST(ProjectLoader, AProjectFileOpensAsAProject) {
    TempFolder f("project-open");
    f.write("song.tesselproj", R"({"project": {"contents": {}}})");
    std::filesystem::create_directories(f.path() / "media" / "loops");
    t_pathid folder = folderOf(f.path());
    EXPECT_EQ(openfile_bytype("song.tesselproj", folder), 1);
    t_object *song = projectNamed("song");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(object_classname(song), gensym("project"));
    // object_method returns a pointer even when the answer is a number, so the id is brought back
    // by way of an integer of pointer size.
    EXPECT_EQ(t_pathid(t_atom_long(object_method(song, gensym("getprojectpath")))), folder);
    int16_t count = 0;
    t_pathid *list = nullptr;
    object_method(song, gensym("getsearchpath"), &count, &list);
    EXPECT_EQ(count, 3); // the folder, media, media/loops
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], folder);
    // The list was allocated for the caller, who has to free it.
    sysmem_freeptr(list);
    // The answer is a flag in pointer form: null for no, anything else for yes. It is no until the
    // file's name has been set below.
    EXPECT_EQ(object_method(song, gensym("filewantsglobal"), "a.wav"), nullptr);
    object_method(song, gensym("setfilewantsglobal"), "a.wav");
    EXPECT_NE(object_method(song, gensym("filewantsglobal"), "a.wav"), nullptr);
    // Opened again: the same project.
    EXPECT_EQ(openfile_bytype("song.tesselproj", folder), 1);
    // Counted after the second opening, so that the broken file further down can be shown to add
    // nothing.
    size_t open = project_openprojects().size();
    EXPECT_EQ(projectNamed("song"), song);

    f.write("broken.tesselproj", "not json");
    ConsoleCapture console;
    // The result is 1 for a file that can't be read as well, so it doesn't tell whether a project
    // was opened. The console line and the unchanged count do.
    EXPECT_EQ(openfile_bytype("broken.tesselproj", folder), 1);
    EXPECT_TRUE(console.contains("project broken.tesselproj: can't open"));
    EXPECT_EQ(project_openprojects().size(), open);
}

TEST(ProjectLoader, AZippedProjectIsUnpackedAndItsProjectOpened) {
    TempFolder f("project-zip");
    std::filesystem::create_directories(f.path() / "band" / "sub");
    std::ofstream(f.path() / "band" / "band.tesselproj") << R"({"project": {}})";
    std::string archive = zipFolder(f.path() / "band", f.path() / "band");
    t_pathid folder = folderOf(f.path());
    EXPECT_EQ(openfile_bytype(archive.c_str(), folder), 1);
    t_object *band = projectNamed("band");
    ASSERT_NE(band, nullptr);
    t_pathid unpacked = t_pathid(t_atom_long(object_method(band, gensym("getprojectpath"))));
    // The project lives in the folder the archive was unpacked into, not in the one that holds the
    // archive.
    EXPECT_NE(unpacked, folder);
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(unpacked, "band.tesselproj", full), 0);
    EXPECT_TRUE(std::filesystem::exists(full));

    // With "opentesselzip" off the archive is only unpacked.
    auto *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    // The setting belongs to the program's global object and outlasts this test, so it is set back
    // to 1 at the end. The cleanup test below expects an archive's project to be looked for.
    object_attr_setlong(global, gensym("opentesselzip"), 0);
    std::filesystem::rename(f.path() / "band.tesselzip", f.path() / "other.tesselzip");
    size_t open = project_openprojects().size();
    // Still 1 although no project is opened: the result covers the archive, not what is inside it.
    EXPECT_EQ(openfile_bytype("other.tesselzip", folder), 1);
    EXPECT_EQ(project_openprojects().size(), open);
    object_attr_setlong(global, gensym("opentesselzip"), 1);
}

namespace {

struct Listener {
    t_object ob;
    // Nothing here sets this to zero; the tests rely on object_alloc returning cleared memory.
    int heard;
};
// Shared by both lesson tests. Whichever runs first registers the class, and the other finds the
// pointer set.
t_class *listenerClass = nullptr;
void *listenerNotify(Listener *x, t_symbol *, t_symbol *message, void *, void *) {
    // Other messages are ignored, so the count stands for status changes alone.
    if (message == gensym("lessonstatuschanged")) ++x->heard;
    return nullptr;
}

} // namespace

TEST(LessonLoader, LessonFilesBecomeLessonsAndTheListHearsOfChanges) {
    TempFolder f("lesson-open");
    f.write("intro.tessellesson", R"({"lesson": {"steps": []}})");
    f.write("broken.tessellesson", "{");
    t_pathid folder = folderOf(f.path());
    // The lesson list belongs to the whole program and may already hold lessons, so the checks
    // count from here, not from zero.
    size_t before = lesson_list().size();
    // A lesson gives 0 where a project gives 1, and gives 0 for the broken file below too.
    EXPECT_EQ(openfile_bytype("intro.tessellesson", folder), 0);
    ASSERT_EQ(lesson_list().size(), before + 1);
    t_object *lesson = lesson_list().back();
    // The name keeps the extension, unlike a project's: "song.tesselproj" is named "song".
    EXPECT_EQ(object_attr_getsym(lesson, gensym("name")), gensym("intro.tessellesson"));
    EXPECT_EQ(object_attr_getlong(lesson, gensym("show")), 1);
    {
        ConsoleCapture console;
        EXPECT_EQ(openfile_bytype("broken.tessellesson", folder), 0);
        EXPECT_TRUE(console.contains("lesson broken.tessellesson: can't open"));
    }
    // The type is four letters packed into one integer, the first in the highest byte: 't', 'L',
    // 's', 'n' give 0x744C736E.
    recent_openitem("intro.tessellesson", folder, ('t' << 24) | ('L' << 16) | ('s' << 8) | 'n');
    // One from the first opening, none from the broken file, one from here. Opening the same
    // lesson again adds another entry, where a project opened twice stays one.
    EXPECT_EQ(lesson_list().size(), before + 2);

    if (!listenerClass) {
        listenerClass = class_new("lesson_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(listenerClass, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), listenerClass);
    }
    auto *listener = static_cast<Listener *>(object_alloc(listenerClass));
    ASSERT_NE(lesson_listobject(), nullptr);
    // Attached only now, after the openings above, so the count starts with the call below.
    object_attach_byptr(listener, lesson_listobject());
    lesson_notify_status_changed();
    EXPECT_EQ(listener->heard, 0); // on the main thread's queue, not at once
    tessel::test::drainQueue();
    EXPECT_EQ(listener->heard, 1);
    // Detached before it is freed, so the list, which lives on, keeps no pointer to it.
    object_detach_byptr(listener, lesson_listobject());
    object_free(listener);
}

// Last in this program: the shutdown's cleanup frees the open projects and
// removes the unpacked folders that are empty.
TEST(ProjectLoader, ZZCleanupRemovesEmptyUnpackFolders) {
    TempFolder f("project-cleanup");
    // Folders only, with no file at any depth, so what is unpacked holds nothing that would keep
    // its folder from being removed.
    std::filesystem::create_directories(f.path() / "hollow" / "nothing");
    std::string archive = zipFolder(f.path() / "hollow", f.path() / "hollow");
    ConsoleCapture console;
    // Still 1 with no project inside; only the console line shows that opening failed.
    EXPECT_EQ(openfile_bytype(archive.c_str(), folderOf(f.path())), 1);
    EXPECT_TRUE(console.contains("project hollow.tesselzip: can't open")); // no project inside
    t_pathid temp = path_tempfolder();
    char projects[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(temp, "projects", projects), 0);
    // The unpack folder takes the archive's name without its extension. Checked before the
    // cleanup, since otherwise its absence afterwards would prove nothing.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(projects) / "hollow"));
    project_cleanup();
    EXPECT_TRUE(project_openprojects().empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(projects) / "hollow"));
}

// A package holding lessons tells the lesson list when it is disabled or
// enabled; one without lessons does not.
TEST(LessonLoader, PackagesWithLessonsTellTheLessonList) {
    TempFolder root("lesson-packages");
    std::filesystem::create_directories(root.path() / "local" / "taught" / "lessons");
    // The counterpart to "taught": a package with a subfolder, but not one named "lessons".
    std::filesystem::create_directories(root.path() / "local" / "plain" / "help");
    std::filesystem::create_directories(root.path() / "factory");
    std::ofstream(root.path() / "local" / "taught" / "lessons" / "one.tessellesson") << "{}";
    tessel::files::packagesSetRoots(folderOf(root.path() / "factory"), folderOf(root.path() / "local"));
    packages_scan();
    if (!listenerClass) {
        listenerClass = class_new("lesson_test_listener", nullptr, nullptr, int32_t(sizeof(Listener)), nullptr, 0);
        class_addmethod(listenerClass, reinterpret_cast<method>(listenerNotify), "notify", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), listenerClass);
    }
    auto *listener = static_cast<Listener *>(object_alloc(listenerClass));
    object_attach_byptr(listener, lesson_listobject());
    // The package without lessons goes first, while the count is still zero, so a wrong notice
    // can't be mistaken for the one that "taught" sends.
    packages_setenabled("plain", 0);
    // Notices wait in the main thread's queue. Without draining it, the zero below could just mean
    // that a notice had not yet arrived.
    tessel::test::drainQueue();
    EXPECT_EQ(listener->heard, 0);
    packages_setenabled("taught", 0);
    tessel::test::drainQueue();
    EXPECT_EQ(listener->heard, 1);
    packages_setenabled("taught", -1);
    packages_setenabled("plain", -1);
    // Delivers whatever the two calls above have queued while the listener is still attached and
    // allocated.
    tessel::test::drainQueue();
    object_detach_byptr(listener, lesson_listobject());
    object_free(listener);
    // The roots point into a folder that goes away with this test, so they are cleared and the
    // packages scanned again.
    tessel::files::packagesSetRoots(0, 0);
    packages_scan();
}
