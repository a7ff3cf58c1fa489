/*
 * Connects the layers of the runtime at start-up: lower layers call upward through tables of
 * function pointers, and installLayerServices fills those tables with the functions that do the
 * work. Some tables are returned by reference and written in place; others are built as a local
 * struct and handed to an install call once filled. Where the two sides differ in types or
 * arguments, a small lambda casts the pointers or supplies the fixed arguments. Control comes back
 * through the tables later, when a lower layer calls a slot, so a call made before
 * installLayerServices has run does not reach these functions.
 */
#include "app/startup/layer_services.h"

#include <vector>

#include "app/alert.h"
#include "app/app_collective.h"
#include "app/clue_window.h"
#include "app/console_window.h"
#include "app/drawing_services.h"
#include "app/instance_handover.h"
#include "app/midi_setup.h"
#include "app/patcher_services.h"
#include "app/settings_messages.h"
#include "app/startup_state.h"
#include "app/text_dialog.h"
#include "app/trace_mode.h"
#include "app/translations.h"
#include "box/box_editing_services.h"
#include "box/box_services.h"
#include "browser/refpage.h"
#include "builtins/error_subscribers.h"
#include "builtins/loadbang_queue.h"
#include "browser/object_data.h"
#include "browser/patcher_browser.h"
#include "dataview/sidebar/object_data_source.h"
#include "dataview/text_editor.h"
#include "dataview/sidebar/drawer_controller.h"
#include "dataview/ui/dataview_services.h"
#include "editing/controller_edits.h"
#include "editing/patcher_controller.h"
#include "editing/drag_recipient.h"
#include "editing/drag_service.h"
#include "editing/format_attributes.h"
#include "editing/edit_log.h"
#include "editing/invocation.h"
#include "editing/undo_history.h"
#include "editing/object_defaults.h"
#include "patcher/patcher_internal.h"
#include "editing/preset_collector.h"
#include "editing/snapshot_list.h"
#include "files/application_services.h"
#include "files/icon_loader.h"
#include "files/load_services.h"
#include "files/path_files_internal.h"
#include "files/path_table.h"
#include "graphics/sketch.h"
#include "graphics/view_services.h"
#include "inspector/console/postwindow.h"
#include "inspector/inspector/inspector_controller.h"
#include "kernel/file_services.h"
#include "kernel/legacy_text.h"
#include "kernel/posting.h"
#include "kernel/scheduler_services.h"
#include "kernel/user_alert.h"
#include "object/dict_file_services.h"
#include "object/json_services.h"
#include "object/layer_classes.h"
#include "object/object_services.h"
#include "browser/jweb_scheme_dispatch.h"
#include "media/web/web_services.h"
#include "params/parameter_setup.h"
#include "params/remote_setup.h"
#include "patcher/file_services.h"
#include "patcher/patcher_record.h"
#include "patcher/style.h"
#include "patcher/upper_services.h"
#include "projects/collection.h"
#include "projects/dependency_list.h"
#include "projects/project_services.h"
#include "runtime/binbuf_file.h"
#include "runtime/path_services.h"
#include "runtime/yaml_bridge.h"
#include "uikit/editing_services.h"
#include "uikit/font_panel.h"
#include "tessel/app/alert.h"
#include "tessel/app/extras.h"
#include "tessel/app/preferences.h"
#include "tessel/app/startup_folders.h"
#include "tessel/app/translation.h"
#include "tessel/builtins/errors.h"
#include "tessel/builtins/midi.h"
#include "tessel/dataview/clue.h"
#include "tessel/editing/drag.h"
#include "tessel/editing/transforms.h"
#include "tessel/files/file_dialogs.h"
#include "tessel/files/locatefile.h"
#include "tessel/files/nametable.h"
#include "tessel/files/path.h"
#include "tessel/files/path_files.h"
#include "tessel/graphics/font.h"
#include "tessel/graphics/surface.h"
#include "tessel/inspector/console.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/animator.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/params/hub.h"
#include "tessel/params/parameter.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"
#include "tessel/patcher/save.h"
#include "tessel/patcher/workspace.h"
#include "tessel/patcherview/patcherview.h"
#include "tessel/runtime/charset.h"
#include "tessel/runtime/json.h"
#include "tessel/runtime/lockfree_queue.h"
#include "tessel/runtime/post.h"
#include "tessel/runtime/symobject.h"
#include "tessel/runtime/sysfile.h"
#include "tessel/runtime/xmltree.h"
#include "tessel/uikit/dialog.h"

namespace tessel::app {
namespace {

// A reference document that a load meets goes to the global object's
// "showdoc", whatever object is bound to `tessel` at the time.
void showReferenceDocument(const char *fullName) {
    // The symbol is looked up on each call, not when the viewer is installed, so the viewer can be
    // installed before the global object exists. With nothing bound, the error is posted and the
    // document is skipped.
    t_object *global = static_cast<t_object *>(gensym("tessel")->s_thing);
    if (!global) {
        error("method %s called on invalid object", "showdoc");
        return;
    }
    t_atom a;
    atom_setsym(&a, gensym(fullName));
    typedmess(global, gensym("showdoc"), 1, &a);
}

// The kernel has its own copies of these constants, and the values pass through the table
// unchanged to the path and sysfile calls. If the two sets drifted apart, a file could be opened,
// positioned or read in the wrong mode; the build stops instead.
static_assert(kernel::kFileReadPermission == PATH_READ_PERM);
static_assert(kernel::kFileFromStart == SYSFILE_FROMSTART);
static_assert(kernel::kFileTextCrlf == SYSFILE_TEXT_CRLF);

void installFileServices() {
    // This is the kernel's own table, taken by reference, so each assignment takes effect at once.
    // The functions go in without wrappers, which means a change to one of their signatures has to
    // be matched in kernel::FileServices.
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
    // The binary binbuf slots lead to the runtime's own reader and writer, not to the sysfile
    // calls the slots above use.
    files.readBinbufBinary = runtime::binbufReadBinary;
    files.writeBinbufBinary = runtime::binbufWriteBinary;
}

// The dictionaries' reader and writer are the runtime's JSON objects.
static_assert(object::kJsonErrorTextSize == JSONREADER_ERRORSTRING_SIZE);

void installJsonServices() {
    object::JsonServices &json = object::jsonServices();
    // The object layer handles readers and writers as plain t_object pointers, and each lambda
    // casts back to the real type without checking it. The writer slots must therefore get only
    // what newWriter returned, and the reader slots only what newReader returned.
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
    json.errorString = [](t_object *r, const char *text, char *buf) {
        return jsonreader_errorstring(reinterpret_cast<t_jsonreader *>(r), text, buf);
    };
}

// Schedule queues keep their values in the runtime's lock-free rings.
void installRings() {
    kernel::SchedulerServices &scheduler = kernel::schedulerServices();
    // The ring leaves here as an untyped pointer, so the kernel needs no knowledge of
    // t_lockfreequeue. The other three slots cast it back unchecked and must be given a pointer
    // that came from this one.
    scheduler.newRing = [](int32_t capacity, int32_t elementSize) -> void * {
        return lockfreequeue_new(capacity, elementSize);
    };
    scheduler.ringPush = [](void *ring, const void *element) {
        return lockfreequeue_push(static_cast<t_lockfreequeue *>(ring), element);
    };
    scheduler.ringPop = [](void *ring, void *element) {
        return lockfreequeue_pop(static_cast<t_lockfreequeue *>(ring), element);
    };
    scheduler.freeRing = [](void *ring) { lockfreequeue_free(static_cast<t_lockfreequeue *>(ring)); };
}

// The dict objects' files: the path layer's lookup and dialogs, the
// dictionary file functions and the YAML bridge.
static_assert(object::kDictFileNameChars == MAX_PATH_CHARS);

void installDictFileServices() {
    object::DictFileServices &files = object::dictFileServices();
    files.normaliseName = path_nfcnormalize;
    // The table's locate has no parameter for wanted file types, so null and 0 are passed for the
    // list and its length; the type of the file comes back through `type`.
    files.locate = [](char *name, t_pathid *path, t_fourcc *type) {
        return locatefile_extended(name, path, type, nullptr, 0);
    };
    files.openDialog = [](char *name, t_pathid *path, t_fourcc *type) {
        // The count is -1 here, while the dialog in installPathServices passes 0, both with a null
        // list. Look at how open_dialog treats the two values before sharing one lambda between
        // them.
        return open_dialog(name, path, type, nullptr, -1);
    };
    files.saveDialog = [](const char *prompt, char *name, t_pathid *path, t_fourcc *type, const t_fourcc *types,
                          int16_t count) {
        // saveasdialog_extended has no parameter for the prompt, so it has to be set by a call of
        // its own before the dialog opens. In the opposite order this dialog would run without its
        // prompt.
        saveas_promptset(prompt);
        return saveasdialog_extended(name, path, type, types, count);
    };
    files.readJson = dictionary_read;
    files.writeJson = dictionary_write;
    files.readYaml = runtime::yamlRead;
    files.writeYaml = runtime::yamlWrite;
    files.absolutePath = path_toabsolutesystempath;
}

// The runtime's file users name, find and choose files through the path
// layer.
static_assert(runtime::kPathChars == MAX_PATH_CHARS);

void installPathServices() {
    runtime::PathServices &paths = runtime::pathServices();
    paths.toNativeAbsolute = [](const char *path, char *native) {
        // Style and type are fixed here, so the runtime gets a native, absolute path whatever form
        // it passed in. The assertion above lets it size `native` by runtime::kPathChars and still
        // have the MAX_PATH_CHARS the path layer works with.
        return path_nameconform(path, native, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE);
    };
    // An empty file name makes path_topathname give the path of the folder alone.
    paths.folderText = [](t_pathid path, char *text) { return path_topathname(path, "", text); };
    paths.toAnyStyle = path_nameconform_anystyle;
    paths.filePath = files::pathTableFilePath;
    // The container being loaded first, then the current project or,
    // without one, the search path (which takes full paths as they are).
    paths.locate = [](char *name, t_pathid *path, t_fourcc *type) {
        // Zero means found, and the search ends here with what the container lookup wrote to the
        // path and type. After any other result the path is reset to 0, so that nothing a failed
        // lookup left there is carried into the next one.
        int16_t err = xpcoll_locatefile(name, path, type, nullptr, 0);
        if (err == 0) return err;
        *path = 0;
        // With a current project its answer is final: a file the project does not find is not
        // looked for again in the search path. The last lookup runs only when the event context
        // gives no project.
        if (t_object *project = projects::project_from_eventcontext())
            return projects::project_locatefile(project, name, path, type, nullptr, 0, 0);
        return locatefile_pathlists(name, path, type, nullptr, 0, 0);
    };
    paths.openDialog = [](char *name, t_pathid *path, t_fourcc *type) {
        return open_dialog(name, path, type, nullptr, 0);
    };
    paths.saveDialog = saveasdialog_extended;
    paths.deleteFile = path_deletefile;
    paths.commitFile = [](const char *tempName, const char *targetName, t_pathid path, t_fourcc type) {
        // bf_committempfile takes only the folder and the type, so the two names must be recorded
        // first. Committing before this call would run without this pair of names.
        files::setPendingCommit(tempName, targetName);
        return bf_committempfile(path, type);
    };
}

// The application's templates, workspace, named patchers and snippets work
// on patchers through the patcher model.
void installApplicationPatchers() {
    PatcherServices patchers;
    patchers.firstView = jpatcher_get_firstview;
    patchers.topPatcher = jpatcher_get_toppatcher;
    patchers.namedBox = jpatcher_getnamedbox;
    patchers.appendToDictionary = jpatcher_appendtodictionary;
    patchers.saveTo = [](t_object *p, const char *filename, t_pathid path) {
        return jpatcher_saveto(p, filename, path, nullptr, 0);
    };
    // The result is the address of the patcher's list field, not the list, so a caller can also
    // put a list there. The class is checked before the cast because the field exists only in a
    // t_jpatcher; for an object of another class the caller gets null and must test for it.
    patchers.toolbarAdditions = [](t_object *p) -> t_linklist ** {
        return object_classname(p) == gensym("jpatcher") ? &reinterpret_cast<t_jpatcher *>(p)->toolbaradditions
                                                          : nullptr;
    };
    // The same rule as for the additions. The address points into the patcher itself, so it must
    // not be used after the patcher is freed.
    patchers.toolbarExclusions = [](t_object *p) -> t_linklist ** {
        return object_classname(p) == gensym("jpatcher") ? &reinterpret_cast<t_jpatcher *>(p)->toolbarexclusions
                                                          : nullptr;
    };
    patchers.workspaceData = jpatcher_gettesselworkspacedata;
    patchers.restoreFromWorkspace = jpatcher_restorefromtesselworkspace;
    app::installPatcherServices(&patchers);
}

// What the patcher document asks of the subsystems built on it.
void installWebServices() {
    media::web::WebServices web;
    web.schemeDispatch = jweb_schemeurl_dispatch;
    web.searchRedirect = jweb_searchredirect;
    // The qualified name is the media layer's installer, which takes the filled table; the
    // function around it has the same name but takes no arguments.
    media::web::installWebServices(web);
}

void installPatcherUpperServices() {
    // The patcher layer sits below parameters, editing, projects, the browser and the animator,
    // and reaches them only through these slots. The table is a reference, unlike `steps` further
    // down, so no install call follows.
    patcher::UpperServices &upper = patcher::upperServices();
    upper.parameterHub = param_hub_get;
    upper.snapshotListSetup = snapshotlist_setup;
    upper.snapshotListAppend = snapshotlist_appendtodictionary;
    upper.snapshotListDevalidate = snapshotlist_devalidate_snapshot;
    upper.snapshotListRestore = snapshotlist_initial_restore;
    upper.snapshotListSaveFor = snapshotlist_saveforpatcher;
    upper.snapshotListClear = snapshotlist_clear;
    upper.addTransform = class_addtransform;
    upper.addChangedAttributesTransform = class_addtransform_changedattrs;
    upper.declareFormatAttributes = jpatcher_initclass_formatattrs;
    upper.readFormatAttributes = jpatcher_formatattrs_fromdictionary;
    upper.writeFormatAttributes = jpatcher_formatattrs_todictionary;
    upper.globalDefaults = defaults_get;
    upper.attributeDefault = defaults_getattrdefault;
    upper.newInvocation = invocation_new;
    upper.undoLogFileName = jpatchercontroller_logfilename;
    upper.setUndoLogFile = jpatchercontroller_setlogfile;
    upper.restoreUndoHistory = jpatchercontroller_restorehistory;
    upper.announceRestored = jpatchercontroller_announcerestored;
    upper.undoHistoryChanged = jpatchercontroller_historychanged;
    upper.setDefaults = jpatchercontroller_setdefaults;
    // This is a copy of the box layer's current table. Two slots are changed and the whole is
    // installed again, which keeps what other code had set in the rest; starting from an empty
    // struct would lose it. Without the install call the changes would stay in the local copy.
    box::BoxEditingServices steps = box::boxEditingServices();
    steps.setControllerView = jpatchercontroller_setpatcherview;
    steps.beginTransactionTr = jpatchercontroller_begintransaction_tr;
    box::installBoxEditingServices(steps);
    upper.newDependencyList = projects::dependencylist_new;
    upper.refreshDependencyList = projects::dependencylist_refresh;
    upper.dependencyCount = projects::dependencylist_getsize;
    upper.dependencyAt = projects::dependencylist_get;
    upper.buildCollective = projects::dependencylist_buildcollective;
    upper.dependencyFile = projects::dependency_fileinfo;
    upper.referencePage = refpage_classname_resolve;
    upper.patcherBrowser = browser::patcherbrowser_find;
    upper.animator = jpatcheranimator_get;
    upper.animate = jpatcheranimator_add;
    upper.cancelAnimation = jpatcheranimator_cancel;
    // Asked anew on each call, so the answer follows the current collector as it comes and goes.
    // The patcher layer learns only whether there is one, and needs no knowledge of its type.
    upper.presetCaptureSet = [] { return editing::currentPresetCollector() != nullptr; };
    // The same function also went into the box layer's table above. A replacement has to be made
    // in both places, or boxes and patchers would set the controller's view in different ways.
    upper.setControllerView = jpatchercontroller_setpatcherview;
}

// A data view's table takes drops as the drag layer's recipient does, for
// the target and view the table names.
class DataViewDropRecipient : public editing::DragRecipient {
public:
    // The two functions are kept and called again whenever the drag layer asks, so the table can
    // change its target or view after the recipient is made.
    DataViewDropRecipient(juce::Component *c, std::function<t_object *()> target, std::function<t_object *()> view)
        : DragRecipient(c), target_(std::move(target)), view_(std::move(view)) {}
    // Calling an empty std::function throws, so a function that was not supplied counts as having
    // no target and gives null. The view below follows the same rule.
    t_object *getTargetObject() override { return target_ ? target_() : nullptr; }
    t_object *getTargetView() override { return view_ ? view_() : nullptr; }

private:
    // Held by value, but whatever the functions capture by reference or pointer must live as long
    // as the recipient.
    std::function<t_object *()> target_, view_;
};

// A font list's names, in the order they were added.
juce::StringArray fontNames(t_dictionary *list) {
    juce::StringArray out;
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    // A missing list or a failed key lookup gives an empty array, so callers need no error case.
    // The key array is released only on success, with the same count it came with; the dictionary
    // itself is neither kept nor freed here.
    if (list && dictionary_getkeys_ordered(list, &n, &keys) == KERNEL_ERR_NONE) {
        // Symbol names are UTF-8, while juce::String's plain char constructor expects ASCII, so a
        // font name with an accented letter needs this conversion. It also copies the text, which
        // lets the key array be freed afterwards.
        for (t_atom_long i = 0; i < n; ++i) out.add(juce::String::fromUTF8(keys[i]->s_name));
        dictionary_freekeys(list, n, keys);
    }
    return out;
}

// A patcher told by a defaults object of a changed default lets its boxes
// that still hold the old value follow.
void installDefaultsFollowing() {
    // The second argument, the object that sent the notice, is not needed and stays unnamed. The
    // record arrives untyped and is cast without a check, so whoever calls this hook must pass a
    // t_defaults_change.
    patcher::notifyHooks().defaultValueChanged = [](t_object *patcher, t_object *, void *record) {
        editing::followDefaultChange(patcher, static_cast<const t_defaults_change *>(record));
    };
}

void installDataViewServices() {
    dataview::DataViewServices &dataviews = dataview::dataViewServices();
    // The caller owns the recipient and sees only JUCE's drop interface, so the data view layer
    // does not depend on the drag layer's classes. The return type is spelled out because
    // make_unique yields a pointer to the derived class.
    dataviews.makeDropRecipient = [](juce::Component *c, std::function<t_object *()> target,
                                     std::function<t_object *()> view) -> std::unique_ptr<juce::DragAndDropTarget> {
        return std::make_unique<DataViewDropRecipient>(c, std::move(target), std::move(view));
    };
    dataviews.setViewDrawingContext = patcherview_set_jgraphics;
    dataviews.beginColourDrag = [](t_symbol *option, double r, double g, double b, double a) {
        const char *description = jdrag_begincolordrag(option, r, g, b, a);
        // A drag without a description becomes an empty string. Otherwise the text is copied, so
        // the view does not depend on how long the drag layer keeps its own.
        return description ? juce::String(description) : juce::String();
    };
    dataviews.showFontPanel = [](int64_t count, t_object **objects, void *) {
        t_fontpanel *panel = uikit::fontpanel_get();
        if (!panel) return;
        // The count is signed, and a negative one converted straight to size_t would ask for an
        // enormous vector. With the test, a count of 3 gives three atoms, while 0 and -1 give
        // none; the panel then gets an empty target list and is shown all the same.
        std::vector<t_atom> atoms(size_t(count > 0 ? count : 0));
        for (size_t i = 0; i < atoms.size(); ++i) atom_setobj(&atoms[i], objects[i]);
        // The targets go in before "show", so the panel does not open on the objects of an earlier
        // call.
        uikit::fontpanel_settargets(panel, t_atom_long(atoms.size()), atoms.data());
        object_method(panel, gensym("show"));
    };
    // The list is read afresh on each call, so a font added to it later appears the next time the
    // names are asked for.
    dataviews.recentFonts = [] { return fontNames(uikit::fontpanel_getrecentfonts()); };
    dataviews.favouriteFonts = [] { return fontNames(uikit::fontpanel_getfavoritefonts()); };
    dataviews.addRecentFont = uikit::fontpanel_addrecentfont;
    dataviews.addFavouriteFont = uikit::fontpanel_addfavoritefont;
    dataview::ObjectDataSource &objects = dataview::objectDataSource();
    objects.filter = browser::objdata_filter;
    objects.badge = browser::objdata_getbadge;
}

// The sidebar's tabs that the layers above the drawer controller own.
void installSidebarServices() {
    dataview::SidebarServices &sidebar = dataview::sidebarServices();
    sidebar.showInspector = [](t_object *tabView, t_atom_long count, t_atom *objects, t_atom_long flag,
                               t_atom_long editName) -> t_object * {
        // The table passes its switches as longs, while the inspector takes true or false, so any
        // value other than zero turns a switch on.
        t_object *controller = inspector::inspector_inspect(tabView, count, objects, flag != 0);
        if (!controller) return nullptr;
        t_object *view = inspector::inspector_openwindow(controller, editName != 0);
        // With no objects given, the controller is told to look at the selection instead; with a
        // count of 2, say, it keeps the two it was given. The message goes out after the window
        // call, and the view is returned in both cases.
        if (count == 0) object_method(controller, gensym("checkselection"));
        return view;
    };
    sidebar.consoleSidebarView = []() -> t_object * {
        // The console's patcher is made first and then embedded as a sidebar view. If it cannot be
        // made, the sidebar gets null and nothing is embedded.
        t_object *patcher = inspector::postwindow_makepatcher(inspector::postwindow_get(), nullptr, 1);
        return patcher ? inspector::postwindow_imbed(patcher, gensym("")) : nullptr;
    };
    sidebar.showConsoleWindow = postwindow_show;
}

// The shared components' undoable panel changes.
void installEditingServices() {
    uikit::EditingServices &services = uikit::editingServices();
    // These three slots belong together: the attribute changes of one panel action go between a
    // begin and an end, so that they can be undone as one step.
    services.beginTransaction = jpatchercontroller_begintransaction_tr;
    services.setAttrForObjects = jpatchercontroller_setattrforobjects;
    services.endTransaction = jpatchercontroller_endtransaction;
    // editing::newDrag gives a reference and the table wants a pointer, so the caller works on
    // that very drag and not on a copy.
    services.newDrag = [] { return &editing::newDrag(); };
    services.dragToString = editing::dragToString;
    services.dragFromString = editing::dragFromString;
    services.setViewDrawingContext = patcherview_set_jgraphics;
    // From here on a "favoritefont" message hands its font to the panel's function. Fonts named
    // earlier wait in favouriteFonts() until the font panel is made and takes them.
    setFavouriteFontSink(uikit::fontpanel_addfavoritefont);
}

} // namespace

void installLayerServices() {
    files::ApplicationServices application;
    // The function is stored, not its result, so the path is worked out when the file layer asks
    // for it and not while the tables are being filled.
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
    // The same dialog serves the object layer through its own askUser slot further down, so both
    // layers put their questions to the user in the same way.
    application.askUser = advise_dialog;
    application.walkStartupFolder = startupfolder_walk;
    application.refreshExtrasMenu = extras_menu_refresh;
    application.translate = str_tr;
    application.translateFormat = translatedFormat;
    application.runFolderTag = runFolderTag;
    // The struct is local and handed over by address, so every slot has to be set before this
    // line; one assigned afterwards would change only the local struct.
    files::installApplicationServices(&application);
    kernel::PostServices &posting = kernel::postServices();
    posting.postString = object_poststring;
    posting.haveErrorSubscribers = builtins::haveErrorSubscribers;
    posting.notifyErrorSubscribers = error_notifysubscribers;
    kernel::installUserAlert(ouchstringv);
    // An end of trace mode that waited for a stopped message completes here.
    kernel::setTraceEndFinisher(app::traceFinishEnd);
    installFileServices();
    installPathServices();
    installWebServices();
    installRings();
    kernel::installMacRomanConverter(charset_macromantoutf8);
    // These lines only store the set-up functions and register no class themselves. The object
    // layer calls them when it reaches that point of its own start.
    object::LayerClasses &classes = object::layerClasses();
    classes.sketch = graphics::sketch_initclass;
    classes.referencePages = browser::refpage_init;
    classes.symobject = symobject_initclass;
    classes.xmlTree = xmltree_init;
    // One slot has to cover two set-ups, so the lambda runs both, the parameter class before the
    // remote ones.
    classes.parameters = [] {
        params::param_initclass();
        // The global object's "starttesselserver" makes the server by name.
        params::tesselremote_initclasses();
    };
    classes.projects = projects::project_initclass;
    installJsonServices();
    installDictFileServices();
    installDefaultsFollowing();
    object::ObjectServices &objects = object::objectServices();
    objects.takeOneShotBoxFlag = box::takeOneShotBoxFlag;
    objects.heldObject = box::heldObject;
    objects.makeDeferredAttributes = box::makeDeferredBoxAttributes;
    objects.defersAttributeNamed = box::defersBoxAttributeNamed;
    objects.dropDeferredAttributes = box::dropDeferredBoxAttributes;
    objects.classParameterInit = class_parameter_init;
    objects.objectParameterSetup = params::object_parameter_setup;
    objects.styleFromDictionary = patcher::style_setfromdictionary;
    objects.registerDefaultsAttribute = editing::defaults_registerclassattr;
    objects.applyFileAliases = nametab_applyaliases;
    // The object layer asks without naming a dictionary, so null is passed in its place.
    objects.loadingPatcherModernUi = [] { return jpatcher_dictionary_modernui(nullptr); };
    objects.textEditorClass = dataview::textEditorClassInit;
    objects.askUser = advise_dialog;
    files::installReferenceDocumentViewer(showReferenceDocument);
    ConsoleWindow console;
    console.show = postwindow_show;
    console.clear = inspector::postwindow_clear;
    console.reveal = object_reveal;
    installConsoleWindow(&console);
    ClueWindow clues;
    clues.show = jclue_show;
    clues.setText = jclue_settext;
    clues.clear = jclue_clear;
    clues.lookup = jclue_lookup;
    installClueWindow(&clues);
    // The text prompt of "testdialog"; the name and password prompts that
    // outside code finds by their symbols' names.
    installTextDialog(jdialog_showtext);
    // Here s_thing holds the address of a function, not an object as it does for `tessel`. Code
    // that finds it must cast it back to the exact signature and must not send it messages.
    // Outside code depends on the spelling of both names, so neither string can change.
    gensym("name+password")->s_thing = reinterpret_cast<void *>(jdialog_getnamepassword);
    gensym("name+password+remember")->s_thing = reinterpret_cast<void *>(jdialog_getnamepasswordremember);
    MidiSetup midi;
    midi.openWindow = midisetup_open;
    midi.listPorts = sysmidi_listports;
    installMidiSetup(&midi);
    files::installIconLoader(jgraphics_image_surface_create_referenced);
    // Only this one slot of the drawing services is set here; the others are left as they are.
    drawingServices().setNativeTextRendering = jgraphics_set_nativetextrendering;
    graphics::ViewServices &views = graphics::viewServices();
    // A box has no views of its own, so the search goes through its patcher. Together with
    // nextView this lets the graphics layer walk all views that show the box's patcher.
    views.firstViewOfBox = [](t_object *box) { return jpatcher_get_firstview(jbox_get_patcher(box)); };
    views.nextView = patcherview_get_nextview;
    views.presentation = [](t_object *view) { return patcherview_get_presentation(view) != 0; };
    views.canvasToScreen = patcherview_canvas_to_screen;
    // Not the installFileServices called earlier, which filled the kernel's table: this one
    // belongs to the patcher layer, and both are needed.
    patcher::installFileServices();
    installApplicationPatchers();
    installPatcherUpperServices();
    installBuiltinUiServices();
    installDataViewServices();
    installSidebarServices();
    installEditingServices();
    // This call and the three after it take no arguments and hand nothing over from here: what
    // gets connected is decided inside those modules.
    loadbang_installqueue();
    projects::project_installlookup();
    projects::collection_installservices();
    params::remotepathlink_install();
}

} // namespace tessel::app
