// The colour panel's clients: the events of a colour gesture, what a
// client hears when another takes the panel, and the colour-selector box
// that the panel's window holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "colour_support.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"
#include "uikit/colour/colour_panel.h"
#include "uikit_support.h"

namespace {

using namespace tessel::uikit::colour;

// Records what the panel tells one client. The proxy holds the address of this object as its
// owner, so a Client must stay where it is while the proxy lives.
struct Client {
    std::vector<int> events;
    std::vector<double> reds;
    t_object *proxy = nullptr;
    static void callback(void *owner, int event, const t_jrgba *c) {
        auto *self = static_cast<Client *>(owner);
        self->events.push_back(event);
        // An event may bring no colour, so reds can be shorter than events.
        if (c) self->reds.push_back(c->red);
    }
    Client() { proxy = colorproxy_new(callback, this); }
    ~Client() {
        if (proxy) object_free(proxy);
    }
};

// Stands in for a drag in the panel by sending it the message for a changed colour; c lives only
// for the call.
void panelColour(double red) {
    const t_jrgba c{red, 0, 0, 1};
    object_method(colorpanel_get(), gensym("colorchanged"), const_cast<t_jrgba *>(&c));
}

class ColourPanel : public ::testing::Test {
protected:
    // Runs before each test, and the panel is shared by them, so a test detaches its client or
    // frees it before it ends.
    void SetUp() override { colorpanel_initclass(); }
};

TEST_F(ColourPanel, AGestureBeginsOnceAndEndsWhenTheButtonIsFoundUp) {
    Client client;
    const t_jrgba start{0.5, 0.5, 0.5, 1};
    colorpanel_attach(client.proxy, &start, false);
    EXPECT_EQ(colorpanel_client(), client.proxy);
    panelColour(0.1);
    panelColour(0.2);
    panelColour(0.3);
    // The first change of a gesture arrives as BEGIN and carries its colour; the later ones arrive
    // as CHANGE.
    EXPECT_EQ(client.events, (std::vector<int>{COLORPROXY_EVENT_BEGIN, COLORPROXY_EVENT_CHANGE,
                                               COLORPROXY_EVENT_CHANGE}));
    EXPECT_EQ(client.reds, (std::vector<double>{0.1, 0.2, 0.3}));
    // No button is held here: the mouse-up check ends the gesture.
    EXPECT_TRUE(tessel::test::runLoopUntil([&] { return client.events.size() == 4; }, 1000));
    EXPECT_EQ(client.events.back(), COLORPROXY_EVENT_END);
    panelColour(0.4);
    EXPECT_EQ(client.events.back(), COLORPROXY_EVENT_BEGIN) << "the next drag begins again";
    // Waits for the END of the second gesture, the sixth event, so that the client is detached
    // with no gesture running.
    tessel::test::runLoopUntil([&] { return client.events.size() == 6; }, 1000);
    // A null colour with the served proxy detaches it.
    colorpanel_attach(client.proxy, nullptr, false);
    EXPECT_EQ(colorpanel_client(), nullptr);
}

TEST_F(ColourPanel, ASecondClientEndsTheFirstOnesGestureAndLeavesIt) {
    Client first, second;
    const t_jrgba start{0, 0, 0, 1};
    colorpanel_attach(first.proxy, &start, false);
    panelColour(0.6);
    colorpanel_attach(second.proxy, &start, false);
    // Taking the panel over closes the open gesture before it detaches the client, so END comes
    // ahead of DETACH.
    EXPECT_EQ(first.events, (std::vector<int>{COLORPROXY_EVENT_BEGIN, COLORPROXY_EVENT_END,
                                              COLORPROXY_EVENT_DETACH}));
    EXPECT_EQ(colorpanel_client(), second.proxy);
    panelColour(0.7);
    EXPECT_EQ(second.events, std::vector<int>{COLORPROXY_EVENT_BEGIN});
    EXPECT_EQ(first.events.size(), 3u) << "the client left hears nothing more";
    // Freeing the client served detaches it.
    object_free(second.proxy);
    // Cleared so that the destructor of Client does not free the proxy again.
    second.proxy = nullptr;
    EXPECT_EQ(colorpanel_client(), nullptr);
}

TEST_F(ColourPanel, TheClientServedSetsThePanelsColourAndOthersDoNot) {
    Client served, other;
    const t_jrgba start{0, 0, 0, 1}, blue{0, 0, 1, 1};
    colorpanel_attach(served.proxy, &start, false);
    // The other client was never attached, so its blue must not reach the panel, which keeps the 0
    // from start.
    colorpanel_setclientcolor(other.proxy, &blue);
    EXPECT_DOUBLE_EQ(colorpanel_colour().blue, 0);
    colorpanel_setclientcolor(served.proxy, &blue);
    EXPECT_DOUBLE_EQ(colorpanel_colour().blue, 1);
    colorpanel_attach(served.proxy, nullptr, false);
}

TEST_F(ColourPanel, TheSelectorBoxTakesFourNumbersAndTellsThePanelOfAChangedColour) {
    t_object *patcher = tessel::test::patcherFromJsonText(
        R"({"patcher": {"fileversion": 1, "rect": [0, 0, 300, 400], "boxes": [
            {"box": {"id": "obj-1", "tesselclass": "colorselector", "patching_rect": [0, 0, 300, 400]}}],
            "lines": []}})");
    ASSERT_NE(patcher, nullptr);
    t_object *box = tessel::test::firstBoxOfClass(patcher, "colorselector");
    ASSERT_NE(box, nullptr);
    t_atom three[3];
    // Ones, so that a wrongly accepted list would show against the red of 0 expected below.
    for (int i = 0; i < 3; ++i) atom_setfloat(three + i, 1);
    object_method_typed(box, gensym("list"), 3, three, nullptr);
    t_jrgba c{};
    object_attr_getjrgba(box, gensym("color"), &c);
    EXPECT_DOUBLE_EQ(c.red, 0) << "three numbers change nothing";

    Client client;
    const t_jrgba start{0, 0, 0, 1};
    colorpanel_attach(client.proxy, &start, false);
    // Ties the box to the panel: the attribute set below then goes from box to panel to client,
    // which hears the red 0.25.
    object_method(box, gensym("setpanel"), colorpanel_get());
    t_atom four[4];
    const double v[4] = {0.25, 0.5, 0.75, 1};
    for (int i = 0; i < 4; ++i) atom_setfloat(four + i, v[i]);
    object_attr_setvalueof(box, gensym("color"), 4, four);
    ASSERT_EQ(client.reds, std::vector<double>{0.25});
    object_method_typed(box, gensym("list"), 4, four, nullptr);
    EXPECT_EQ(client.reds.size(), 1u) << "\"list\" stores without telling the panel";
    colorpanel_attach(client.proxy, nullptr, false);
    object_free(patcher);
}

} // namespace
