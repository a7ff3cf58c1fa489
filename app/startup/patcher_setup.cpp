// The patcher layer's set-up: once per process, its shared symbols, the
// drawing layer's shared sources, then every class of the patcher document
// and of the interface subsystems above it, in one fixed order. Each step
// keeps its number and name; a subsystem not built yet has a step without a
// function, and joins by giving its step the call.
//
// A class registers in one place only, its step; classes made lazily stay
// internal to their file. Step 9 also defines the "patchline_curved"
// preference; step 13's table (category, identifier, translated label) is
// made only when an "interfaces" folder is found.
#include "patcher/patcher_setup.h"

#include "box/box_internal.h"
#include "browser/browser_model.h"
#include "browser/browser_classes.h"
#include "browser/category_owners.h"
#include "browser/object_collection.h"
#include "browser/object_data.h"
#include "dataview/model/dataview_classes.h"
#include "dataview/sidebar/details_panel.h"
#include "dataview/sidebar/dictionary_view.h"
#include "dataview/sidebar/object_explorer.h"
#include "dataview/sidebar/object_palette.h"
#include "dataview/ui/data_tree.h"
#include "dataview/ui/dataview_test_objects.h"
#include "dataview/sidebar/drawer_controller.h"
#include "dataview/text_editor.h"
#include "editing/undo_manager.h"
#include "editing/patcher_controller.h"
#include "editing/style_setup.h"
#include "tessel/editing/clipboard.h"
#include "files/patcher_load_state.h"
#include "graphics/mgraphics_record.h"
#include "graphics/qd.h"
#include "inspector/console/postwindow.h"
#include "inspector/inspector/inspector_box.h"
#include "inspector/toolbar/toolbar_classes.h"
#include "inspector/toolbar/draglist.h"
#include "inspector/toolbar/template_window.h"
#include "inspector/toolbar/toolbar_snapshot_menu.h"
#include "inspector/snapshots/snapshot_sidebar.h"
#include "inspector/watchpoints/wiretap.h"
#include "patcher/cords/patchline_record.h"
#include "patcher/patcher_internal.h"
#include "patcherview/view_setup.h"
#include "projects/dependency_list.h"
#include "projects/project_services.h"
#include "tessel/dataview/clue.h"
#include "tessel/graphics/context.h"
#include "media/jurl.h"
#include "media/web/jweb_class.h"
#include "media/web/tesselcefbrowser.h"
#include "tessel/media/midifile.h"
#include "tessel/media/audiowrapper.h"
#include "tessel/media/devicechange.h"
#include "tessel/media/pluginwrapper.h"
#include "editing/preset_box.h"
#include "tessel/media/soundfile.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/setup.h"
#include "tessel/uikit/elements.h"
#include "uikit/colour/colour_panel.h"
#include "uikit/colour/colour_well.h"
#include "uikit/rectbar.h"
#include "uikit/popup_holder.h"
#include "tessel/uikit/textfield.h"

namespace tessel::patcher {

namespace {

int done = 0;

// Step 46's classes of the media layer ("ipcwrapper" also sets up "jurl").
void audioHostingInit() {
    jpluginwrapper_initclass();
    jaudiowrapper_initclass();
    media::ipcwrapper_initclass();
}

// The order is fixed between steps; inside a step it is the owner's.
const SetupStep kSteps[] = {
    {1, "the done flag", nullptr},
    {2, "shared symbols", jpatcher_ui_symbols},
    {3, "font scale 1.0 and the shared checkerboard source", jgraphics_init_shared_sources},
    {4, "\"mgraphics\", \"mgraphics_pattern\", \"mgraphics_path\", \"mgraphics_svg\"", graphics::mgraphics_initclass},
    {5, "\"style\", \"inheritab\" (with the default style, \"filldemo\" and the style files)", style_initclass},
    {6, "\"jpatcher\" (with its class factory and patcher tables)", patcherClassInit},
    // The view's declaration starts the toolkit's interface layer too.
    {7, "\"patcherview\"", patcherview::viewClassSetup},
    {8, "\"jwind\"", patcherview::windowClassSetup},
    {9, "\"jpatchline\"", cordClassInit},
    {10, "\"jpatchercontroller\"", jpatchercontroller_initclass},
    // The undo manager's registration also declares "invocation" and
    // "undoable_command"; of these only "invocation" exists so far.
    {11, "\"undomanager\" (with \"invocation\", \"undoable_command\")", undomanager_initclass},
    {12, "\"jsoundfile\"", jsoundfile_initclass},
    {13, "element-name table from \"tesselelements.json\" of the \"interfaces\" folder", elements_init},
    {14, "\"newobj\"", box::objectBoxInitClass},
    {15, "\"textfield\"", textfield_initclass},
    {16, "\"inlet\", \"outlet\"", box::subpatcherIoInitClasses},
    {17, "\"clipboard\"", clipboard_initclass},
    {18, "\"postrow\", \"tesselviewerbox\", \"tesselviewer\", \"jtesselwindow\"", inspector::postwindow_initclass},
    {19, "\"jweb\", \"tesselcefbrowser\"",
     [] {
         media::web::jweb_initclass();
         media::web::tesselcefbrowser_initclass();
     }},
    {20, "\"qd\"", graphics::qd_initclass},
    {21, "\"bpatcher\", \"jpatcherholder\"", box::bpatcherInitClass},
    {22, "\"jpopupholder\"", jpopupholder_initclass},
    {23, "\"jgraphics_tester\"", box::jgraphicsTesterInitClass},
    {24, "\"jdatatest\" (and \"fcb\")", dataview::jdatatest_initclass},
    {25, "the class record \"indexmap\" (not registered)", dataview::indexmapClassInit},
    {26, "\"jcolumn\", \"jdataview\", \"jdatatreeitem\", \"jdatatree\", \"jdatatreetest\"",
     [] {
         dataview::dataviewClassInit();
         dataview::jdatatree_initclass();
     }},
    // Of the inspector's classes the box that inspector windows hold and
    // the single inspector are here so far, with the inspector's
    // preferences.
    {27, "\"objectlist\", \"inspector\", \"attreditor\", \"inspectorcontroller\", \"singleinspector\", \"symobj\"",
     inspector::inspectorClassesInit},
    {28, "\"jdrag\", \"dropaction\", \"dragitem\"", nullptr},
    {29, "\"wiretap\", \"tapdisplay\", \"tapviewer\", \"tapcontroller\", \"history\"",
     inspector::wiretap_initclass},
    // The box layer has one placeholder class, "juibogus"; "jbogus" has none.
    {30, "\"jbogus\", \"juibogus\"", box::placeholderInitClass},
    {31, "\"jclue\"", jclue_initclass},
    {32, "\"unibrowser\", \"unistyle\", \"searchterm_token\", \"refbarwindow\"", browser::refbarwindow_initclass},
    {33, "\"snapshotwindow\" (with the box \"snapshotlistview\")", inspector::snapshotsidebar_initclasses},
    {34, "\"jed\", \"codebox\", \"drawercontroller\"",
     [] {
         dataview::textEditorClassInit();
         dataview::drawercontroller_initclass();
     }},
    {35, "\"preset\", \"vpreset\"", preset_initclass},
    {36, "\"boxlayer\"", patcherview::boxlayerClassSetup},
    {37, "\"loomwind\"", nullptr},
    {38, "\"jdevicechangedetector\"", jdevicechangedetector_initclass},
    {39, "\"dependencylist\", \"dependency\"", projects::dependencylist_initclass},
    {40, "object data from \"obj-qlookup.json\" of the \"interfaces\" folder", browser::objdata_init},
    {41, "\"explorer\", \"details\"",
     [] {
         dataview::explorer_initclass();
         dataview::details_initclass();
     }},
    {42, "\"obc\", \"obc_objectinfo\"", browser::obc_initclass},
    {43, "\"iconpalette\"", dataview::iconpalette_initclass},
    {44, "\"querykind\", \"querylist\", \"refbar\", \"rolodex\"", browser::referencelists_initclasses},
    {45, "\"projectview\"", nullptr},
    {46, "\"jpluginwrapper\", \"jaw_typelist\", \"jaudiowrapper\", \"ipcwrapper\"", audioHostingInit},
    {47, "\"colorpanel\", \"colorproxy\", \"colorselector\"", uikit::colour::colorpanel_initclass},
    // The browser windows' search field and the documentation's web control
    // join the markup box.
    {48, "\"markup\"",
     [] {
         browser::markup_initclass();
         browser::browsersearch_initclass();
         browser::webcontrol_initclass();
     }},
    {49, "\"dict.view\", \"dvwindow\"", dataview::dictview_initclass},
    {50, "\"helpover\", \"helpoverui\"", nullptr},
    {51, "\"draglist\", \"toolbarmeterslider\", \"toolbarsearchbar\", \"toolbartitle\", \"viewzoommenu\"",
     [] {
         inspector::draglist_initclass();
         inspector::toolbarmeterslider_initclass();
         inspector::toolbarsearchbar_initclass();
         inspector::toolbartitle_initclass();
         inspector::viewzoommenu_initclass();
     }},
    {52, "\"patcherbrowser\", \"browserdragger\"", browser::patcherbrowser_initclass},
    {53, "\"toolbartransport\", \"toolbarcalendar\"",
     [] {
         inspector::toolbartransport_initclass();
         inspector::toolbarcalendar_initclass();
     }},
    {54, "\"browsermodel\", \"results\"",
     [] {
         browser::browsermodel_initclass();
         browser::results_initclass();
     }},
    {55, "the browser category owners", browser::categoryowners_initclasses},
    {56, "\"playcircle\", \"photogrid\"",
     [] {
         browser::playcircle_initclass();
         browser::photogrid_initclass();
     }},
    // The palettes are read with the well's classes.
    {57, "\"colorwell\", \"colorpopup\", \"clickscreen\"", uikit::colour::colorwell_initclass},
    {58, "\"favoritesave\"", nullptr},
    {59, "\"svgcolor\"", inspector::svgcolor_initclass},
    {60, "\"palettepopup\", \"webtest\"", browser::palettepopup_initclass},
    {61, "collections, lessons and their windows", projects::projects_initclasses},
    {62, "\"closebutton\"", inspector::closebutton_initclass},
    {63, "the calendar classes and \"saveastemplatewindow\"", inspector::saveastemplatewindow_initclass},
    {64, "\"objectsearch\", \"objectcollection\"",
     [] {
         browser::objectsearch_initclass();
         browser::objectcollection_initclass();
     }},
    {65, "\"caption\"", inspector::caption_initclass},
    {66, "\"rectbar\"", rectbar_initclass},
    {67, "\"toolbarautosavesnapshot\", \"toolbarsnapshotmenu\", \"toolbaraudiopower\"",
     [] {
         inspector::toolbarautosavesnapshot_initclass();
         inspector::toolbarsnapshotmenu_initclass();
         inspector::toolbaraudiopower_initclass();
     }},
    {68, "the suffix \".json\" as file type 'JSON'", jpatcher_registerjsonformat},
    {69, "\"tourguide\"", nullptr},
    {70, "\"jmidifile\"", jmidifile_initclass},
    // Not a class: the container's entries load as patchers through the
    // loader the patcher class provides, so it is installed with it.
    {71, "the container's entry loader", files::patcherLoaderInit},
};

} // namespace

std::span<const SetupStep> setupSteps() { return kSteps; }

} // namespace tessel::patcher

void jpatcher_ui_init(void) {
    using namespace tessel::patcher;
    // A plain flag: start-up is single-threaded; set first so that a call
    // from inside a registration returns at once.
    if (done) return;
    done = 1;
    for (const SetupStep &step : kSteps)
        if (step.run) step.run();
}
