// The application's own windows opened as locked patchers: the about box
// is built from its box texts and its button is answered through the
// hidden cord and message box. The interface boxes it names ("comment",
// "textbutton", "message") come with the application's container; the
// tests stand in for them with small classes of their own that do what the
// about box relies on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/about_box.h"
#include "app/app_messages_support.h"
#include "patcherview/box_component.h"
#include "patcherview/patcher_component.h"
#include "patcherview_support.h"
#include "tessel/app/about.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/outlet.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/attribute_instance.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

using namespace tessel::test;

namespace {

// ---- stand-ins for the container's interface boxes ----

struct StandIn {
    t_jbox b;
    t_symbol *text;
    t_outlet *out;
};

t_class *textbuttonClass = nullptr, *messageClass = nullptr, *commentClass = nullptr;

void *standInNew(t_class *c, long flags, bool withOutlet, t_atom_long argc, t_atom *argv) {
    auto *x = static_cast<StandIn *>(object_alloc(c));
    if (!x) return nullptr;
    if (jbox_new(&x->b, flags, argc, argv) != KERNEL_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->text = gensym("");
    if (withOutlet) x->out = static_cast<t_outlet *>(outlet_new(x, nullptr));
    if (t_dictionary *d = object_dictionaryarg(argc, argv)) attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void *textbuttonNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return standInNew(textbuttonClass, 0, true, argc, argv);
}
// The message box is its own first inlet.
void *messageNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return standInNew(messageClass, JBOX_DRAWFIRSTIN, true, argc, argv);
}
void *commentNew(t_symbol *, t_atom_long argc, t_atom *argv) { return standInNew(commentClass, 0, false, argc, argv); }
void standInFree(StandIn *x) { jbox_free(&x->b); }

// A text button sends a bang when the press is let go.
t_atom_long textbuttonMouseup(StandIn *x, t_object *, t_pt, long) {
    outlet_bang(x->out);
    return 0;
}

// A message box whose text begins with ";" sends the rest to the receiver
// its first word names.
void messageBang(StandIn *x) {
    const char *text = x->text->s_name;
    if (*text != ';') return;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (atom_setparse(&ac, &av, text + 1) == KERNEL_ERR_NONE && ac >= 2)
        if (auto *receiver = static_cast<t_object *>(atom_getsym(av)->s_thing))
            object_method_typed(receiver, atom_getsym(av + 1), ac - 2, av + 2, nullptr);
    sysmem_freeptr(av);
}

t_class *standInClass(const char *name, method make) {
    t_class *c = class_new(name, make, reinterpret_cast<method>(standInFree), int32_t(sizeof(StandIn)), nullptr,
                           ATOMTYPE_GIMME, 0);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr, int32_t(offsetof(StandIn, text))));
    class_register(gensym("box"), c);
    return c;
}

void registerStandIns() {
    if (textbuttonClass) return;
    textbuttonClass = standInClass("textbutton", reinterpret_cast<method>(textbuttonNew));
    class_addmethod(textbuttonClass, reinterpret_cast<method>(textbuttonMouseup), "mouseup", ATOMTYPE_CANT, 0);
    messageClass = standInClass("message", reinterpret_cast<method>(messageNew));
    class_addmethod(messageClass, reinterpret_cast<method>(messageBang), "bang", 0);
    commentClass = standInClass("comment", reinterpret_cast<method>(commentNew));
}

t_object *tesselObject() { return static_cast<t_object *>(gensym("tessel")->s_thing); }

// The boxes of a patcher by the class of their object.
std::multimap<std::string, t_object *> boxesByClass(t_object *patcher) {
    std::multimap<std::string, t_object *> out;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        out.emplace(object_classname(jbox_get_object(b))->s_name, b);
    return out;
}

t_object *onlyBox(const std::multimap<std::string, t_object *> &boxes, const char *cls, const char *varname) {
    for (auto [it, end] = boxes.equal_range(cls); it != end; ++it)
        if (jbox_get_varname(it->second) == gensym(varname)) return it->second;
    return nullptr;
}

// The clipboard's text once it is no longer the given one, or the given
// one after a generous wait (the click is delivered by the message loop).
std::string clipboardOnceChangedFrom(const std::string &old) {
    std::string now;
    for (int waited = 0; waited < 5000; waited += 10) {
        now = juce::SystemClipboard::getTextFromClipboard().toStdString();
        if (now != old) break;
        runFor(10);
    }
    return now;
}

class ApplicationWindows : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        registerStandIns();
        // Another window stays open, as the program's own would: closing
        // the last one would quit.
        t_object *other = make(patcherJson({}, {}));
        ASSERT_NE(other, nullptr);
        object_method(other, gensym("vis"));
    }
    void TearDown() override {
        tessel::app::aboutClose();
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(ApplicationWindows, TheAboutBoxIsALockedPatcherOfItsBoxTextsWhoseButtonIsAnswered) {
    typedmess(tesselObject(), gensym("about"), 0, nullptr);
    runFor(50);
    t_object *p = tessel::app::aboutPatcher();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(object_classname(p), gensym("jpatcher"));
    EXPECT_EQ(object_attr_getlong(p, gensym("locked")), 1);
    EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 1);
    t_object *view = firstView(p);
    ASSERT_NE(view, nullptr);
    auto *owner = static_cast<t_object *>(object_attr_getobj(view, gensym("owner")));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(object_classname(owner), gensym("sysabout"));

    // Its boxes, found by class: the version text, the button and its
    // hidden message box, the notice and the background image, which
    // neither resizes with its square nor can be dragged away.
    const auto boxes = boxesByClass(p);
    EXPECT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes.count("comment"), 2u);
    ASSERT_EQ(boxes.count("svgcolor"), 1u);
    t_object *image = boxes.find("svgcolor")->second;
    EXPECT_EQ(object_attr_getsym(image, gensym("filename")), gensym("aboutbox.svg"));
    EXPECT_EQ(object_attr_getlong(image, gensym("draggable")), 0);
    EXPECT_EQ(object_attr_getlong(image, gensym("freesize")), 1);
    t_object *button = onlyBox(boxes, "textbutton", "about_tb");
    t_object *message = onlyBox(boxes, "message", "about_mm");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(object_attr_getlong(message, gensym("hidden")), 1);
    EXPECT_EQ(object_attr_getsym(message, gensym("text")), gensym(";tessel copysupportinfotoclipboard"));
    char version[128];
    sysabout_versionstring(version, sizeof version);
    bool versionShown = false;
    for (auto [it, end] = boxes.equal_range("comment"); it != end; ++it)
        if (object_attr_getsym(it->second, gensym("text")) == gensym(version)) versionShown = true;
    EXPECT_TRUE(versionShown);
    t_object *cord = jpatcher_get_firstline(p);
    ASSERT_NE(cord, nullptr);
    EXPECT_EQ(jpatchline_get_box1(cord), button);
    EXPECT_EQ(jpatchline_get_box2(cord), message);
    EXPECT_EQ(object_attr_getlong(cord, gensym("hidden")), 1);
    EXPECT_EQ(jpatchline_get_nextline(cord), nullptr);

    // Its window: titled, placed on the display and not resizable.
    tessel::patcherview::PatcherComponent *canvas = canvasOf(p);
    ASSERT_NE(canvas, nullptr);
    juce::Component *window = canvas->getTopLevelComponent();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOnDesktop());
    EXPECT_EQ(window->getName(), "About Tessel 7");

    // A click on the button copies the support information. The display's
    // clipboard is shared with every program on it, other test programs
    // too: a text that is neither the marker put there first nor ours is
    // another writer's, and the click is tried again.
    tessel::patcherview::BoxComponent *buttonComponent = canvas->getBoxComponent(button);
    ASSERT_NE(buttonComponent, nullptr);
    std::string expected;
    ASSERT_EQ(tessel::app::supportInformationText(&expected), KERNEL_ERR_NONE);
    std::string clip;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string marker = "about box test " + std::to_string(getpid()) + " " + std::to_string(attempt);
        juce::SystemClipboard::copyTextToClipboard(juce::String::fromUTF8(marker.c_str()));
        clickAt(*window, buttonComponent->getScreenBounds().getCentre(), kLeft);
        clip = clipboardOnceChangedFrom(marker);
        if (clip == expected || clip == marker) break;
    }
    EXPECT_EQ(clip, expected);

    // A second request shows the same patcher; after closing, a new one.
    sysabout_show();
    EXPECT_EQ(tessel::app::aboutPatcher(), p);
    tessel::app::aboutClose();
    EXPECT_EQ(tessel::app::aboutPatcher(), nullptr);
    sysabout_show();
    EXPECT_NE(tessel::app::aboutPatcher(), nullptr);
}
