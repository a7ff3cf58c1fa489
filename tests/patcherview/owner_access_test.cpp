// The view's forwarding messages: its window, temporary windows that follow
// the application's activity, and file drags a hosting owner takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview/patcher_component.h"
#include "patcherview/patcher_frame_component.h"
#include "patcherview/patcherview_record.h"
#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

// One struct without fields of its own plays the temporary window, the drop owner and the drawer
// controller. They differ only in the class they are made from, and their handlers all report by
// adding a word to `heard`.
struct Probe {
    t_object ob;
};
// Holds the reports in the order they came. The tests empty it just before the message they want
// to observe, so a comparison covers both the number and the order of calls.
std::vector<std::string> heard;
t_class *windowProbe = nullptr, *dropOwner = nullptr;

void *probeVis(Probe *, t_object *) {
    heard.push_back("vis");
    return nullptr;
}
void *probeInvis(Probe *, t_object *) {
    heard.push_back("invis");
    return nullptr;
}
void *ownerDropfiles(Probe *, t_object *, void *, void *, void *) {
    heard.push_back("dropfiles");
    return reinterpret_cast<void *>(1);
}

// `cls` refers to the caller's global, so the class is registered on the first call and reused
// afterwards. `name` and `window` therefore count only in the call that creates the class.
t_object *makeProbe(t_class *&cls, const char *name, bool window) {
    if (!cls) {
        cls = class_new(name, nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        if (window) {
            // ATOMTYPE_CANT methods get their arguments as raw pointers, not as typed atoms, which
            // suits the pointers the view passes on.
            class_addmethod(cls, reinterpret_cast<method>(probeVis), "vis", ATOMTYPE_CANT, 0);
            class_addmethod(cls, reinterpret_cast<method>(probeInvis), "invis", ATOMTYPE_CANT, 0);
        } else {
            // The owner class gets this one method and no other drag message; the checks on
            // interest and on "dragenter" both depend on that.
            class_addmethod(cls, reinterpret_cast<method>(ownerDropfiles), "dropfiles", ATOMTYPE_CANT, 0);
        }
        class_register(gensym("nobox"), cls);
    }
    return static_cast<t_object *>(object_alloc(cls));
}

class OwnerAccess : public tessel::test::WindowTest {};

TEST_F(OwnerAccess, TheViewAnswersForItsWindowTemporaryWindowsAndFileDrags) {
    t_object *p = make(tessel::test::patcherJson({}, {}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(20);
    t_object *view = tessel::test::firstView(p);
    ASSERT_NE(view, nullptr);
    t_object *answered = nullptr;
    // The window comes back through the pointer argument, not as the return value.
    object_method(view, gensym("getwind"), &answered);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(object_classname(answered), gensym("jwind")) << "the window object answers for the view";
    EXPECT_EQ(object_method(view, gensym("getassoc")), view);

    // Both windows are of one class and report the same word, so only the number of entries tells
    // whether one or both were reached.
    t_object *a = makeProbe(windowProbe, "pvtest_tempwindow", true), *b = makeProbe(windowProbe, "pvtest_tempwindow", true);
    object_method(view, gensym("addtempwindow"), a);
    object_method(view, gensym("addtempwindow"), b);
    heard.clear();
    // With 0 the application has gone to the background, and both registered windows are told to
    // hide.
    object_method(view, gensym("processactive"), reinterpret_cast<void *>(0));
    EXPECT_EQ(heard, (std::vector<std::string>{"invis", "invis"}));
    // Once `a` is off the list, coming back to the front shows only `b`: one "vis" where there
    // were two "invis".
    object_method(view, gensym("removetempwindow"), a);
    heard.clear();
    object_method(view, gensym("processactive"), reinterpret_cast<void *>(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"vis"}));
    // Taken off the view's list before the objects are freed below, so the list holds no dead
    // pointer.
    object_method(view, gensym("removetempwindow"), b);

    EXPECT_EQ(object_method(view, gensym("isinterestedinfiledrag"), nullptr, nullptr, nullptr), nullptr)
        << "no owner, no interest";
    t_object *owner = makeProbe(dropOwner, "pvtest_dropowner", false);
    ASSERT_NE(owner, nullptr);
    object_attr_setobj(view, gensym("owner"), owner);
    EXPECT_EQ(object_method(view, gensym("isinterestedinfiledrag"), nullptr, nullptr, nullptr),
              reinterpret_cast<void *>(1))
        << "an owner with only \"dropfiles\" is interested";
    heard.clear();
    object_method(view, gensym("dropfiles"), nullptr, nullptr, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"dropfiles"}));
    // `heard` is not emptied first: the one entry is still the "dropfiles" from above, so a size
    // of 1 proves that this message reached no handler.
    object_method(view, gensym("dragenter"), nullptr, nullptr, nullptr);
    EXPECT_EQ(heard.size(), 1u) << "the owner has no \"dragenter\"";
    // The view lets go of its owner before the owner is freed.
    object_attr_setobj(view, gensym("owner"), nullptr);
    object_free(owner);
    object_free(a);
    object_free(b);
}

// A sidebar's drawer controller that only says where the console went.
t_class *consoleController = nullptr;
// The flag is turned into words, so one comparison shows both that the controller was asked and
// which place it was told.
void *controllerShowconsole(Probe *, t_atom_long inDrawer) {
    heard.push_back(inDrawer ? "console in the drawer" : "console window");
    return nullptr;
}

TEST_F(OwnerAccess, TheConsoleOpensInTheSidebarOfAnOpenDrawerElseInItsWindow) {
    t_object *p = make(tessel::test::patcherJson({}, {}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(20);
    t_object *view = tessel::test::firstView(p);
    ASSERT_NE(view, nullptr);
    if (!consoleController) {
        consoleController = class_new("pvtest_consolecontroller", nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        class_addmethod(consoleController, reinterpret_cast<method>(controllerShowconsole), "showconsole",
                        ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), consoleController);
    }
    t_object *controller = static_cast<t_object *>(object_alloc(consoleController));
    object_attr_setobj(view, gensym("drawercontroller"), controller);
    heard.clear();
    // No drawer is open yet, so the controller should be asked for the window.
    object_method(view, gensym("tesselwindow"));
    auto *frame = static_cast<juce::Component *>(object_method(view, gensym("getframecomponent_nosearch")));
    ASSERT_NE(frame, nullptr);
    juce::Component content;
    object_method(view, gensym("opendrawerwithpatcherview"), nullptr);
    // The drawer is opened directly on the frame around a plain component. That component is a
    // local of this test, and closeDrawer below runs while it still exists.
    dynamic_cast<tessel::patcherview::PatcherFrameComponent *>(frame)->openDrawer(&content);
    object_method(view, gensym("tesselwindow"));
    // Covers both "tesselwindow" messages, since `heard` is not emptied between them: the first
    // before the drawer opened, the second after.
    EXPECT_EQ(heard, (std::vector<std::string>{"console window", "console in the drawer"}));
    dynamic_cast<tessel::patcherview::PatcherFrameComponent *>(frame)->closeDrawer();

    // A view an object owns opens the console window itself.
    t_object *owner = makeProbe(dropOwner, "pvtest_dropowner", false);
    // The controller stays attached while the owner is set, so its silence shows that the owner
    // takes precedence.
    object_attr_setobj(view, gensym("owner"), owner);
    heard.clear();
    object_method(view, gensym("tesselwindow"));
    EXPECT_TRUE(heard.empty()) << "the controller is not asked";
    // Both attributes are cleared before the objects they point at are freed.
    object_attr_setobj(view, gensym("owner"), nullptr);
    object_attr_setobj(view, gensym("drawercontroller"), nullptr);
    object_free(owner);
    object_free(controller);
}

TEST_F(OwnerAccess, ADragUnderWayIsKeptByTheCanvasAndOtherWindowsMessagesAreAccepted) {
    t_object *p = make(tessel::test::patcherJson({}, {}, false));
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::runFor(20);
    t_object *view = tessel::test::firstView(p);
    tessel::patcherview::PatcherComponent *canvas = tessel::test::canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    // The argument is a flag passed as a pointer: 1 marks a drag as under way and null ends it.
    object_method(view, gensym("dragactive"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(canvas->dragInProgress());
    object_method(view, gensym("dragactive"), nullptr);
    EXPECT_FALSE(canvas->dragInProgress());
    for (const char *name : {"toolbarclick", "boxcontextitems", "listboxcontextitems", "listprototypes",
                             "listboxprototype", "saveboxprototype", "applyboxprototype", "atbclick", "popupmenu"})
        EXPECT_TRUE(tessel::patcherview::realMethod(view, gensym(name))) << name;
}

} // namespace
