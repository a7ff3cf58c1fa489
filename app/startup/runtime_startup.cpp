// The runtime's start and stop order. Every subsystem starts in its fixed
// place in this list and stops in its place in the shutdown list; a step
// whose subsystem is not built yet keeps its place with no function, and a
// subsystem joins by giving its step the function. Nothing may run before
// the kernel's steps, and the shutdown order keeps files, plug-in modules
// and libraries valid for as long as anything may still use them.
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <string>


#include "app/app_collective.h"
#include "app/audio_engine.h"
#include "app/file_preferences_window.h"
#include "app/preferences_internal.h"
#include "app/simple_preferences.h"
#include "app/startup/layer_services.h"
#include "app/startup_order.h"
#include "app/startup_state.h"
#include "browser/refpage.h"
#include "builtins/objects/builtin_inits.h"
#include "files/container_load.h"
#include "graphics/bitwrap.h"
#include "files/file_dialogs_internal.h"
#include "files/file_types_internal.h"
#include "files/path_files_internal.h"
#include "kernel/connection.h"
#include "kernel/legacy_shims.h"
#include "kernel/memory.h"
#include "kernel/qelem.h"
#include "kernel/send_guard.h"
#include "kernel/thread_state.h"
#include "object/class_record.h"
#include "object/event_context.h"
#include "params/parameter_setup.h"
#include "projects/project.h"
#include "platform/key_state.h"
#include "platform/window_manager_atoms.h"
#include "tessel/app/jmenu.h"
#include "tessel/app/startup_folders.h"
#include "tessel/app/translation.h"
#include "tessel/app/userhistory.h"
#include "tessel/builtins/transport.h"
#include "tessel/app/preferences.h"
#include "tessel/app/runtime.h"
#include "tessel/app/tessel.h"
#include "tessel/builtins/midi.h"
#include "tessel/editing/defaults.h"
#include "tessel/editing/prototypes.h"
#include "tessel/files/fileformat.h"
#include "tessel/files/obfile.h"
#include "tessel/files/packages.h"
#include "tessel/files/path_lists.h"
#include "tessel/files/plugin.h"
#include "tessel/kernel/backgroundtask.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/message_stack.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/systimer.h"
#include "tessel/object/event_context.h"
#include "tessel/object/inlet_proxy.h"
#include "tessel/patcher/setup.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/fontinfo.h"
#include "tessel/runtime/globalsymbol.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/regex.h"
#include "tessel/runtime/sysmenu.h"
#include "tessel/runtime/sysinfo.h"
#include "tessel/runtime/post.h"

#include "app/text_preference_files.h"
#include "files/onecopy_class.h"
#include "files/special_folders_internal.h"
#include "runtime/box_colors.h"
#include "runtime/common_symbols.h"
#include "uikit/colour/colour_swatches.h"
#include "uikit/font_panel.h"

namespace tessel::app {

namespace {

std::atomic<bool> started{false};

void safeModeCheck() {
    if (!platform::altCtrlShiftDown()) return;
    setSafeMode(true);
    cpost("Tessel: safemode enabled\n");
}

void kernelThreads() {
    kernel::threadLayerInit(); // main thread, its stack limit, the kernel's lock
    kernel::sendGuardInit();   // outlet send states: process barrier, thread-end release
}

void objectSystem() {
    object::objectSystemInit();   // namespaces, the kernel's classes, the global scheduler and its hooks
    object::eventContextInit();   // freeing clears event contexts' objects
    kernel::legacyShimsInit(0x0600); // event numbers advance by evnum_incr; version 6.0
    kernel::queueInit();          // queue hooks, sysqelem class, deferred calls
}

void jsonClasses() {
    jsonreader_initclass();
    jsonwriter_initclass();
}

void bindApplicationName() {
    gensym("__#appname#__")->s_thing = const_cast<char *>(applicationDisplayName());
}

void beginStartupContext() { eventcontext_begin(EVENTCONTEXT_CLASS_STARTUP, EVENTCONTEXT_VARIANT_NONE, 0, nullptr); }
void endStartupContext() { eventcontext_end(); }

// The dialogs' folders first, then the box colours, whose table is then
// written back to its file whenever a colour is saved.
void readTextPreferenceFiles() {
    runtime::setTextPreferenceFiles(writeTextPreferenceFile, readTextPreferenceFile);
    textpreferences_read("tesseldialogpaths.txt", 0, 0);
    textpreferences_read("tesselboxcolors.txt", 0, 0);
}

void seedRandom() { srand(unsigned(time(nullptr))); }

// A plug-in may bind a function here to learn that the plug-in folders are set.
void callPluginPathHook() {
    void *bound = gensym("##setplugpath##")->s_thing;
    if (bound) reinterpret_cast<void (*)(long)>(bound)(0);
}

// The clue window opens at start-up when its preference (defined by the
// window's own code) is on.
void clueWindowAtStartup() {
    if (!preferences_getchar("cluewindow_startup")) return;
    if (auto *t = static_cast<t_object *>(gensym("tessel")->s_thing)) typedmess(t, gensym("showclue"), 0, nullptr);
}

// The user's locale as this system names it (the first of LC_ALL,
// LC_MESSAGES and LANG that is set, else the C locale), and its language's
// ISO 639 code, the letters before the territory or the code set. The C
// locale speaks English.
void localeTrace() {
    std::string name = "C";
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char *v = std::getenv(variable); v && *v) {
            name = v;
            break;
        }
    std::string code = name.substr(0, name.find_first_of("_.@"));
    if (code == "C" || code == "POSIX" || code.empty()) code = "en";
    cpost("code: %s, name %s\n", code.c_str(), name.c_str());
}

// The start-up order, called by the application, by the test main and by the
// benchmarks. Steps without a function belong to subsystems that are not
// built yet (6 memory pools: blocks are plain heap allocations, but the
// steps that declare classes carve their small blocks from block arenas,
// see kClassSteps; 34 libcrypto,
// set up when the library is first loaded; 45 object defaults; 46 window
// animation, which this system has no setting for); 24, 28 and 59 are done by
// an earlier step. In standalone mode start-up returns after step 56.
//
// What the steps do today: 4 the thread layer (main-thread id, stack limit,
// kernel lock) and the send guard with its process barrier; 8 the object
// system (random seeds, static entries, class namespaces, collection classes,
// object maker, the internal classes in their fixed order; the global
// scheduler with its hidden hooks), event contexts with the "eventreporter"
// class, the event-number shims and the queue ("sysqelem", deferred calls);
// 16 the application and support folders and the search lists (it asks
// whether the run is standalone); 18 the global object
// (app/tessel_object.cpp: its class with the message table of
// app/tessel_messages.cpp, the instance bound to "tessel" and registered, the
// "weftdummy" stand-in bound to "weft" and "wft"); 23 the container
// bookkeeping and, with it, step 24's global temporary folder (emptied and
// made again, private to the user); 30 the text preference files; 31 the
// patcher layer's classes (app/startup/patcher_setup.cpp); 35 "onecopy", a
// box class without methods, so that older patchers holding one load without
// a missing-object error; 38 the MIDI port system; 39 libTesselAudio.so,
// loaded by its bare name beside libTesselAPI.so and started through
// z_sysinit ("unable to load TesselAudio.dll!" when missing); 50 the object
// prototypes (editing/prototypes.cpp); 51 the resampler's built-in kernels
// made usable (each table is made on first use); 54-56 the standalone road
// (app/app_collective.cpp); 58 the locale trace ("code: de, name
// de_DE.UTF-8"; "code: en, name C" without a locale).
const OrderStep kStartup[] = {
    {1, "safe mode", safeModeCheck},
    {2, "the executable's file entry", recordApplicationNames},
    {3, "the executable's file name and display name", [] { appname_init(); recordApplicationNames(); }},
    {4, "kernel: main thread, stack limit, kernel lock", kernelThreads},
    {5, "symbol table and common symbols", [] { gensym_init(); common_symbols_build(); }},
    {6, "small-block memory pools", nullptr},
    {7, "the queue's \"idlepriority\" symbol", [] { gensym("idlepriority"); }},
    {8, "object system: namespaces and the kernel's classes", objectSystem},
    {9, "charset_converter class", [] { charset_converter_initclass(); }},
    {10, "File Preferences classes", filePreferencesClassInit},
    {11, "JSON reader and writer classes", jsonClasses},
    {12, "message-stack classes", msg_stack_setup},
    {13, "operator classes", builtins::operator_classes_init},
    {14, "\"__#appname#__\" hook", bindApplicationName},
    {15, "file-type table and sniffers", file_type_table_init},
    {16, "path initialisation", path_init},
    {17, "active interface translation", translation_init},
    {18, "the global object tessel", [] {
         tessel_create();
         builtins::creator_table_init();
     }},
    {19, "start-up event context", beginStartupContext},
    {20, "package scan", packages_scan},
    {21, "translation folders", [] { translation_definepreference(); translation_applyfolders(); }},
    {22, "simple preferences", simplePreferencesSetup},
    {23, "container bookkeeping", files::containerStartup},
    {24, "global temp folder", nullptr},
    {25, "font map", fontmap_init},
    {26, "tesselpcre class", tesselpcre_initclass},
    {27, "application fonts", fonts_install},
    {28, "scheduler hooks (bound with the global scheduler, step 8)", nullptr},
    {29, "\"dialog_setkey\" hook and dialog folders", files::dialogpaths_init},
    {30, "text preference files", readTextPreferenceFiles},
    {31, "patcher, box, view and UI classes", jpatcher_ui_init},
    {32, "preference file", preferences_read},
    {33, "random seed", seedRandom},
    // Set up when libcrypto is first loaded (platform/crypto_library).
    {34, "cryptography error strings, ciphers and digests", nullptr},
    {35, "onecopy class", files::onecopyClassInit},
    {36, "key classes and timing system", [] {
         builtins::key_initclass();
         builtins::keyup_initclass();
         itm_initclass();
     }},
    {37, "startup folders \"init\"", [] { startupfolders_load("init"); }},
    {38, "MIDI system", sysmidi_init},
    {39, "audio-engine library", loadAudioEngine},
    {40, "fast path cache", pathcache_init},
    {41, "inlet-proxy class", proxy_initclass},
    {42, "pending package installs", packages_installpending},
    {43, "startup folders \"extensions\" and the object database", [] { startupfolders_load("extensions"); }},
    {44, "\"##setplugpath##\" hook", callPluginPathHook},
    {45, "object defaults", defaults_load},
    {46, "window animation (this system has no setting to switch)", nullptr},
    {47, "1 ms system timer", systimer_start},
    {48, "native menu bar", sysmenu_appmenu_create},
    {49, "interface description file", jmenu_interface_load},
    {50, "object prototypes", prototypes_init},
    {51, "image-resampling filters", graphics::bitwrap_setup},
    {52, "built-in object classes", [] {
         obfile_initclass();
         builtins::builtin_objects_initclasses();
     }},
    {53, "globalsymbol class", globalsymbol_initclass},
    {54, "open the application's container", [] { if (standalone()) open_app_collective(); }},
    {55, "application folder as the only default folder", useApplicationFolderAsDefault},
    {56, "queue the container load (where the main patcher opens)", [] { if (standalone()) queueAppCollectiveLoad(); }},
    {57, "clue window at start-up", clueWindowAtStartup},
    {58, "locale trace", localeTrace},
    {59, "eventreporter class (registered with the object system, step 8)", nullptr},
    {60, "end of the start-up event context", endStartupContext},
};

// The shutdown order, walked by runtime_shutdown. Step 5 also frees the
// preference watcher and releases the dictionaries of the preference read; 13
// deletes the temporary copies and then the run's temporary folder in the
// preferences folder ("temp64-" and the executable's name); 14 runs the quit
// tasks newest first (among them the stops of the asynchronous file thread
// and the folder-watcher thread); 17 frees the application's container (its
// folder of copied-out members goes with it), deletes the own folders of
// containers still open (each is made new, never taken over from an earlier
// run) and empties and removes the global temporary folder; after 18 a built-
// in resampling kernel is refused. Steps 6, 7, 8 and 16 wait for their
// subsystems.
const OrderStep kShutdown[] = {
    {1, "background workers joined", [] { backgroundtask_joinall(); }},
    {2, "reference pages and jargon released", browser::refpage_cleanup},
    {3, "parameter colours released", params::param_shutdown},
    {4, "project lists released", projects::project_cleanup},
    {5, "preference file written", preferences_shutdown},
    {6, "object defaults file written", defaults_save},
    {7, "colour swatches written", uikit::colour::colorswatches_shutdown},
    // The font panel's chooser window closes with them, while the toolkit
    // still runs.
    {8, "font lists written", [] {
         uikit::fontpanel_close();
         uikit::fontpanel_savefontlists();
     }},
    {9, "dialog folders written", files::dialogpaths_save},
    {10, "user history written", [] { userhistory_save(); }},
    {11, "system timer stopped", systimer_stop},
    {12, "MIDI system shut down", sysmidi_shutdown},
    {13, "temporary files deleted", [] {
         files::deleteTemporaryCopies();
         files::removeTemporaryFolder();
     }},
    {14, "quit tasks, newest first", kernel::runQuitTasks},
    {15, "plug-in modules freed, newest first", unload_external_dlls},
    {16, "window animation restored (this system has no setting to switch)", nullptr},
    {17, "application container closed, global temp folder removed", [] {
         closeApplicationContainer(); // its own folder of copied-out members goes with it
         files::containerShutdown();
     }},
    {18, "image-resampling tables freed", graphics::bitwrap_release},
    {19, "file-type table freed", files::freeFileTypeTable},
    {20, "audio-engine library freed, last", freeAudioEngine},
};

} // namespace

std::span<const OrderStep> startupSteps() { return kStartup; }
std::span<const OrderStep> shutdownSteps() { return kShutdown; }

} // namespace tessel::app

using namespace tessel::app;

namespace {

// The steps that declare classes. Class records, their message lists,
// method objects, attributes and tables are tens of thousands of small
// blocks that live as long as the program: carved one after another from
// block arenas, each costs a few instructions instead of a heap search,
// and they lie packed in memory.
constexpr int kClassSteps[] = {8, 9, 10, 11, 12, 13, 18, 26, 31, 35, 36, 41, 52, 53};

bool declaresClasses(int step) {
    for (int n : kClassSteps)
        if (n == step) return true;
    return false;
}

} // namespace

int runtime_startup(void) {
    if (started.exchange(true)) return 0;
    // Before the toolkit connects to the display (the patcher layer's step
    // starts it): a program that embeds the runtime has not made these
    // names, and on a display no window manager prepared its first window
    // would end the process with an X error.
    tessel::platform::ensureWindowManagerAtoms();
    installLayerServices();
    for (const OrderStep &step : kStartup) {
        if (step.run && declaresClasses(step.number)) {
            tessel::kernel::BlockArenaScope classRecords(tessel::kernel::ArenaBlocks::Lasting);
            step.run();
        } else if (step.run) {
            step.run();
        }
        if (step.number == kStandaloneLastStep && standalone()) break;
    }
    return 0;
}

void runtime_shutdown(void) {
    if (!started.load()) return;
    for (const OrderStep &step : kShutdown)
        if (step.run) step.run();
    // Removed connections wait for the sends that might still stand on
    // them; none is left at the end of the run, so their records go now.
    tessel::kernel::reclaimRetired();
}
