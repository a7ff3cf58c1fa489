// Support and housekeeping messages of `tessel`: the small-block pool
// counters, the text-entry dialog test, the support information copied to
// the clipboard, clearing the console, and converting a folder of
// patchers into snippets on the desktop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/app_messages_support.h"
#include "app/console_window.h"
#include "app/patcher_services.h"
#include "app/tessel_object.h"
#include "app/text_dialog.h"
#include "files/visited_folders.h"
#include "kernel/toolkit_text.h"
#include "tessel/app/about.h"
#include "tessel/app/preferences.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/loading.h"
#include "tessel/files/packages.h"
#include "tessel/files/path_files.h"
#include "tessel/files/special_folders.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/dictionary_clone.h"
#include "tessel/object/object.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/post.h"

namespace tessel::app {

namespace {

// The messages here work on two separate pieces of state: the counter pairs below, shared by
// reference through poolCounters, and the dictionary bound to "#tessel:supportinfo", which must
// exist before its text can be built. That text goes from fixed keys through current values to a
// JSON writer and then the clipboard. The snippet conversion walks a chosen folder recursively,
// sharing one set of visited folders across the whole walk. The message handlers return null
// whether or not they did their work.
PoolCounters pools[2];

// The first character lands in the highest byte, so 'J','S','O','N' gives 0x4A534F4E. The same
// packing is used for the folder type, and both are compared whole with the type
// path_foldernextfile reports.
constexpr t_fourcc kJsonType = ('J' << 24) | ('S' << 16) | ('O' << 8) | 'N';
constexpr t_fourcc kFolderType = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';

const char *onOff(bool on) { return on ? "on" : "off"; }

// The keys the support information holds from the start.
void fillCreationKeys(t_dictionary *info) {
    // "version" stands for the whole group: once it is present nothing below runs again, so a
    // repeated call costs one lookup. A new fixed key belongs after this test.
    if (dictionary_hasentry(info, gensym("version"))) return;
    char version[256];
    sysabout_versionstring(version, sizeof version);
    dictionary_appendsym(info, gensym("version"), gensym(version));
    dictionary_appendsym(info, gensym("platform"), gensym("linux"));
#if defined(__aarch64__)
    dictionary_appendsym(info, gensym("arch"), gensym("arm64"));
#else
    // The choice is made when the program is built, so this tells the architecture of the build,
    // not one queried from the machine.
    dictionary_appendsym(info, gensym("arch"), gensym("x64"));
#endif
    juce::String os = juce::SystemStats::getOperatingSystemName();
    // toRawUTF8 points into os, which therefore has to stay alive until gensym has read the
    // characters.
    dictionary_appendsym(info, gensym("osversion"), gensym(os.isEmpty() ? "Unexpected version of Linux" : os.toRawUTF8()));
}

// Converts one folder into another. `walked` holds the folders converted or
// written to so far: a folder reached again through a link, or the output
// itself when it lies inside the source, is skipped, so the walk ends
// whatever links the source holds.
void convertFolder(t_pathid source, t_pathid destination, files::VisitedFolders &walked) {
    // Each level of the recursion opens and closes its own folder. A folder that can't be opened
    // is passed over, and the levels above carry on.
    t_pathfolder *folder = path_openfolder(source);
    if (!folder) return;
    char name[MAX_PATH_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(folder, &type, name, 0)) {
        if (type == kFolderType) {
            t_pathid from = 0, to = 0;
            if (path_getsubfolder(source, name, &from) != 0) continue;
            // Tested before the output folder is made, so a skipped folder leaves no empty
            // counterpart behind.
            if (!walked.firstVisit(from)) continue;
            if (path_createfolder(destination, name, &to) != 0) continue;
            // The result is not needed; the call records the new output folder so that the walk
            // won't enter it later as a source.
            walked.firstVisit(to);
            convertFolder(from, to, walked);
            continue;
        }
        if (type != kJsonType) continue;
        // A name too long for the snippet's name is skipped, never cut.
        char snippet[MAX_PATH_CHARS];
        // The suffix is cut from a copy because path_copyfile still needs the name as it stands in
        // the source folder.
        std::memcpy(snippet, name, sizeof snippet);
        fileformat_stripsuffix(snippet, &kJsonType, 1);
        // ".tesselsnip" has 11 characters, so a stem of 500 passes with 511 in all, leaving room
        // for the terminating zero, while 501 reaches 512 and is skipped.
        if (std::strlen(snippet) + std::strlen(".tesselsnip") >= 512) continue;
        std::strcat(snippet, ".tesselsnip");
        // Loading and saving then work on the copy in the destination, so the source patcher is
        // only read. If the copy can't be loaded, it stays there as copied.
        if (path_copyfile(source, name, destination, snippet) != 0) continue;
        t_object *p = jpatcher_load_namespace(snippet, destination, 0, nullptr, gensym("box"));
        if (!p) continue;
        object_method(p, gensym("vis"));
        patcherSaveTo(p, snippet, destination);
        object_free(p);
    }
    path_closefolder(folder);
}

} // namespace

// Any non-zero pool selects the second pair, so the index can't leave the array. Writing through
// the reference changes what "counter" posts.
PoolCounters &poolCounters(int pool) { return pools[pool ? 1 : 0]; }

t_dictionary *supportInformationNew() {
    t_dictionary *info = dictionary_new();
    if (info) fillCreationKeys(info);
    return info;
}

void *tessel_counter(t_tessel *) {
    post("s_util_heap_max_mem: gb %ld, fb %ld", long(pools[0].got), long(pools[0].freed));
    post("s_util_heap_max_16mem: gb %ld, fb %ld", long(pools[1].got), long(pools[1].freed));
    return nullptr;
}

void *tessel_reset(t_tessel *) {
    pools[0] = pools[1] = PoolCounters{};
    return nullptr;
}

// The text-entry dialog of the shared interface components, with the
// title and the text; its answer is posted.
void *tessel_testdialog(t_tessel *, t_symbol *title, t_symbol *text) {
    if (!title || !text) return nullptr;
    char *entered = nullptr;
    const long result = showTextDialog(title->s_name, text->s_name, &entered);
    post("result is %d", int(result));
    // entered starts as null, so without a returned text only the result is posted.
    if (entered) post("and text is %s", entered);
    return nullptr;
}

t_max_err supportInformationText(std::string *out) {
    // The dictionary is found through the symbol's s_thing, so it has to be bound there
    // beforehand; otherwise the function returns an error and leaves *out alone.
    auto *info = static_cast<t_dictionary *>(gensym("#tessel:supportinfo")->s_thing);
    t_tessel *t = tesselObject();
    if (!info || !t || !out) return KERNEL_ERR_GENERIC;
    // Does nothing for a dictionary from supportInformationNew, but completes one that was bound
    // without the fixed keys.
    fillCreationKeys(info);
    t_object *x = &t->ob;
    dictionary_appendlong(info, gensym("eventinterval"), object_attr_getlong(x, gensym("eventinterval")));
    dictionary_appendsym(info, gensym("overdrive"), gensym(onOff(object_attr_getlong(x, gensym("overdrive")))));
    dictionary_appendsym(info, gensym("mixerparallel"), gensym(onOff(t->mixerparallel)));
    // The key says crossfade while the value comes from the field mixergbitmode. The mixer values
    // are read straight from the structure, unlike the two attributes above.
    dictionary_appendlong(info, gensym("mixercrossfade"), t->mixergbitmode);
    dictionary_appendfloat(info, gensym("mixerlatency"), t->mixerlatency);
    dictionary_appendfloat(info, gensym("mixerramptime"), t->mixerramptime);
    t_symbol *engine = preferences_getsym("videoengine");
    dictionary_appendsym(info, gensym("videoengine"), engine ? engine : gensym(""));
    // Without package information an empty dictionary is stored, so readers of the JSON still find
    // the key.
    if (t_dictionary *packages = packages_getinfo())
        dictionary_appenddictionary(info, gensym("packages"), reinterpret_cast<t_object *>(packages));
    else
        dictionary_appenddictionary(info, gensym("packages"), reinterpret_cast<t_object *>(dictionary_new()));
    t_jsonwriter *w = jsonwriter_new();
    if (!w) return KERNEL_ERR_GENERIC;
    t_handle text = nullptr;
    t_max_err err = jsonwriter_writedictionary(w, info);
    // Output is fetched only after a successful write, and *out is assigned only when both steps
    // succeed and give text. The writer is freed on either outcome.
    if (err == KERNEL_ERR_NONE) err = jsonwriter_getoutput(w, &text);
    if (err == KERNEL_ERR_NONE && text && *text) *out = *text;
    object_free(w);
    return err;
}

void *tessel_copysupportinfotoclipboard(t_tessel *) {
    std::string text;
    if (supportInformationText(&text) != KERNEL_ERR_NONE) return nullptr;
    // The clipboard belongs to the toolkit, so nothing is copied when no message manager exists,
    // and asking this way doesn't create one.
    if (juce::MessageManager::getInstanceWithoutCreating())
        juce::SystemClipboard::copyTextToClipboard(tessel::kernel::toolkitText(text.c_str()));
    return nullptr;
}

void *tessel_cleartesselwindow(t_tessel *) {
    clearConsoleWindow();
    return nullptr;
}

void *tessel_tesselpat_to_tesselsnip(t_tessel *, t_symbol *, t_atom_long, t_atom *) {
    t_pathid source = 0;
    if (getfolder(&source) != 0 || !source) return nullptr;
    t_pathid desktop = path_desktopfolder();
    if (!desktop) return nullptr;
    char name[256] = "Converted Snippets";
    t_pathid existing = 0;
    // The bare name is tried first, then numbered ones: if "Converted Snippets" and "Converted
    // Snippets 1" exist, the loop stops with "Converted Snippets 2". The bound on n keeps the
    // search finite.
    for (int n = 1; path_getsubfolder(desktop, name, &existing) == 0 && n < 100000; ++n)
        std::snprintf(name, sizeof name, "%s %d", "Converted Snippets", n);
    t_pathid destination = 0;
    if (path_createfolder(desktop, name, &destination) != 0) return nullptr;
    files::VisitedFolders walked;
    walked.firstVisit(source);
    // Both ends are recorded before the walk starts. If the desktop itself is the source, the new
    // folder is one of its subfolders and would otherwise be converted into itself.
    walked.firstVisit(destination);
    convertFolder(source, destination, walked);
    return nullptr;
}

} // namespace tessel::app
