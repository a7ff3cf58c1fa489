/*
 * Connects the lower layers to functions of the layers above them by storing function pointers in
 * service tables, so that the lower code can call upward without including those headers. One
 * public function does all the wiring, helped by local functions for files, JSON and rings. Some
 * tables are reached by reference and change as each field is assigned; others are filled as local
 * structs and then passed to an install call. Small lambdas adapt signatures where the two sides
 * use different types. Almost nothing is run here beyond the install calls themselves; the stored
 * functions run when a lower layer calls them.
 */
#include "app/layer_services.h"

#include "app/alert.h"
#include "app/app_collective.h"
#include "app/console_window.h"
#include "app/midi_setup.h"
#include "app/startup_state.h"
#include "box/box_services.h"
#include "browser/refpage.h"
#include "builtins/error_subscribers.h"
#include "builtins/loadbang_queue.h"
#include "dataview/text_editor.h"
#include "editing/object_defaults.h"
#include "editing/style_services.h"
#include "files/application_services.h"
#include "files/icon_loader.h"
#include "files/load_services.h"
#include "graphics/sketch.h"
#include "inspector/console_entry.h"
#include "kernel/file_services.h"
#include "kernel/legacy_text.h"
#include "kernel/posting.h"
#include "kernel/scheduler_services.h"
#include "kernel/user_alert.h"
#include "object/json_services.h"
#include "object/layer_classes.h"
#include "object/object_services.h"
#include "params/parameter_setup.h"
#include "patcher/file_services.h"
#include "projects/project_services.h"
#include "tessel/app/alert.h"
#include "tessel/app/extras.h"
#include "tessel/app/preferences.h"
#include "tessel/app/startup_folders.h"
#include "tessel/app/translation.h"
#include "tessel/builtins/midi.h"
#include "tessel/builtins/errors.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path_files.h"
#include "tessel/graphics/surface.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/lockfree_queue.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/sysfile.h"
#include "tessel/runtime/symobject.h"
#include "tessel/runtime/xmltree.h"

namespace tessel::app {
namespace {

// A reference document that a load meets goes to the global object's
// "showdoc", whatever object is bound to `tessel` at the time.
void showReferenceDocument(const char *fullName) {
    // The binding is read on each call, so this function can be installed before any object is
    // bound to `tessel`, and it follows a later rebinding. With nothing bound, the request ends in
    // an error message.
    t_object *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!global) {
        error("method %s called on invalid object", "showdoc");
        return;
    }
    t_atom a;
    atom_setsym(&a, gensym(fullName));
    typedmess(global, gensym("showdoc"), 1, &a);
}

// The kernel layer has its own copies of these constants, and its values reach the sysfile and
// path functions untranslated. If one side changes its number, the build stops here instead of
// files being opened or positioned in the wrong mode.
static_assert(kernel::kFileReadPermission == PATH_READ_PERM);
static_assert(kernel::kFileFromStart == SYSFILE_FROMSTART);
static_assert(kernel::kFileTextCrlf == SYSFILE_TEXT_CRLF);

// The functions are stored directly, without adapters, so a change to a signature in the path or
// sysfile headers has to be matched in kernel::FileServices.
void installFileServices() {
    kernel::FileServices &files = kernel::fileServices();
    files.open = path_opensysfile;
    files.create = path_createsysfile;
    files.close = sysfile_close;
    files.setPosition = sysfile_setpos;
    files.readDirect = sysfile_readdirect;
    files.writeDirect = sysfile_writedirect;
    files.length = sysfile_geteof;
    files.setLength = sysfile_seteof;
    files.readToHandle = sysfile_readtohandle;
    files.readText = sysfile_readtextfile;
    files.writeText = sysfile_writetextfile;
}

// The dictionaries' reader and writer are the runtime's JSON objects.
static_assert(object::kJsonErrorTextSize == JSONREADER_ERRORSTRING_SIZE);

// The object layer knows readers and writers only as t_object pointers, and the lambdas cast them
// back to the runtime's types. The casts check nothing: a pointer given to a writer entry must
// come from newWriter, and one given to a reader entry from newReader.
void installJsonServices() {
    object::JsonServices &json = object::jsonServices();
    json.newWriter = [] { return reinterpret_cast<t_object *>(jsonwriter_new()); };
    json.writeDictionary = [](t_object *w, t_dictionary *d) {
        return jsonwriter_writedictionary(reinterpret_cast<t_jsonwriter *>(w), d);
    };
    json.writerOutput = [](t_object *w, t_handle *out) {
        return jsonwriter_getoutput(reinterpret_cast<t_jsonwriter *>(w), out);
    };
    json.detachOutput = [](t_object *w, t_atom_long detach) {
        return jsonwriter_detachoutput(reinterpret_cast<t_jsonwriter *>(w), detach);
    };
    json.newReader = [] { return reinterpret_cast<t_object *>(jsonreader_new()); };
    json.parse = [](t_object *r, const char *text, t_atom_long length, t_atom *result) {
        return jsonreader_parse(reinterpret_cast<t_jsonreader *>(r), text, length, result);
    };
    // The reader writes its message into the caller's buffer. The assertion above this function
    // keeps the size the object layer declares equal to the one the reader uses.
    json.errorString = [](t_object *r, const char *text, char *buf) {
        return jsonreader_errorstring(reinterpret_cast<t_jsonreader *>(r), text, buf);
    };
}

// Schedule queues keep their values in the runtime's lock-free rings.
void installRings() {
    // The reference is the scheduler's own table, so each assignment takes effect at once and no
    // install call follows.
    kernel::SchedulerServices &scheduler = kernel::schedulerServices();
    // The declared return type makes the lambda hand out an untyped pointer, since the scheduler
    // layer doesn't know the queue type. The other three entries cast it back, so they accept only
    // rings made here.
    scheduler.newRing = [](int32_t capacity, int32_t elementSize) -> void * {
        return lockfreequeue_new(capacity, elementSize);
    };
    // The result of the queue is passed on unchanged, as it is for ringPop, so the scheduler sees
    // a refused push or an empty ring just as the queue reports it.
    scheduler.ringPush = [](void *ring, const void *element) {
        return lockfreequeue_push(static_cast<t_lockfreequeue *>(ring), element);
    };
    scheduler.ringPop = [](void *ring, void *element) {
        return lockfreequeue_pop(static_cast<t_lockfreequeue *>(ring), element);
    };
    scheduler.freeRing = [](void *ring) { lockfreequeue_free(static_cast<t_lockfreequeue *>(ring)); };
}

} // namespace

// Must run before a lower layer first uses one of these services, because until then the entries
// set here are not in place. A new field in a service struct needs its assignment here as well.
void installLayerServices() {
    // Collected in a local and handed over in one call, so the files layer never sees a
    // half-filled set.
    files::ApplicationServices application;
    application.executablePath = applicationPath;
    application.supportFolder = supportFolder;
    application.safeMode = safeMode;
    application.standalone = standalone;
    application.preferencesPath = preferences_path;
    application.preferencesSubpath = preferences_subpath;
    application.readPreferenceDictionary = preferences_readdictionary;
    application.writePreferenceDictionary = preferences_writedictionary;
    application.openTextPreferences = textpreferences_open;
    application.addTextPreference = textpreferences_add;
    application.closeTextPreferences = textpreferences_close;
    application.askUser = advise_dialog;
    application.walkStartupFolder = startupfolder_walk;
    application.refreshExtrasMenu = extras_menu_refresh;
    application.translate = str_tr;
    files::installApplicationServices(&application);
    // From here posting and error reports from the kernel go to the object layer's poster and to
    // the error subscribers.
    kernel::PostServices &posting = kernel::postServices();
    posting.postString = object_poststring;
    posting.haveErrorSubscribers = builtins::haveErrorSubscribers;
    posting.notifyErrorSubscribers = error_notifysubscribers;
    kernel::installUserAlert(ouchstringv);
    // Unqualified, this is the local function above that fills the kernel's file table. The
    // patcher layer has one of the same name, called with its namespace further down; both are
    // needed.
    installFileServices();
    installRings();
    kernel::installMacRomanConverter(charset_macromantoutf8);
    // These are class initialisers, stored and not called, so no class is registered at this
    // point. The object layer decides when each one runs.
    object::LayerClasses &classes = object::layerClasses();
    classes.sketch = graphics::sketch_initclass;
    classes.referencePages = browser::refpage_init;
    classes.symobject = symobject_initclass;
    classes.xmlTree = xmltree_init;
    classes.parameters = params::param_initclass;
    classes.projects = projects::project_initclass;
    installJsonServices();
    object::ObjectServices &objects = object::objectServices();
    // The object layer creates objects but leaves box flags, parameters, styles and defaults to
    // the layers that own them, and reaches them through these entries.
    objects.takeOneShotBoxFlag = box::takeOneShotBoxFlag;
    objects.heldObject = box::heldObject;
    objects.classParameterInit = params::class_parameter_init;
    objects.objectParameterSetup = params::object_parameter_setup;
    objects.styleFromDictionary = editing::style_setfromdictionary;
    objects.registerDefaultsAttribute = editing::defaults_registerclassattr;
    objects.applyFileAliases = nametab_applyaliases;
    // The entry takes no argument, so the lambda supplies the null dictionary itself.
    objects.loadingPatcherModernUi = [] { return jpatcher_dictionary_modernui(nullptr); };
    objects.textEditorClass = dataview::textEditorClassInit;
    // The same dialog function also serves the files layer above. Replacing the dialog means
    // changing both entries, or the two layers will ask the user in different ways.
    objects.askUser = advise_dialog;
    files::installReferenceDocumentViewer(showReferenceDocument);
    // The console window and the MIDI setup follow the same pattern as the application services:
    // fill a local struct, then install it by address.
    ConsoleWindow console;
    console.show = postwindow_show;
    console.clearPending = inspector::clearPendingConsoleEntries;
    installConsoleWindow(&console);
    MidiSetup midi;
    midi.openWindow = midisetup_open;
    midi.listPorts = sysmidi_listports;
    installMidiSetup(&midi);
    files::installIconLoader(jgraphics_image_surface_create_referenced);
    patcher::installFileServices();
    // This call and the next take no function from here; each module installs its own hook.
    loadbang_installqueue();
    projects::project_installlookup();
}

} // namespace tessel::app
