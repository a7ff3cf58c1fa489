// The patcher browser's view-mode buttons on the test display: the images
// browser opens in its owner's grid with the grid button lit; a press on
// the list button makes a results list with its filter tabs, which the
// owner then remembers, and a press on the grid button takes them away
// again.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "browser/browser_support.h"
#include "browser/patcher_browser.h"
#include "support/queue_drain.h"
#include "tessel/browser/categoryowner.h"
#include "tessel/app/jcolor.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "tessel/patcher/jpatcher.h"

namespace {

bool viewModesOnDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// The browser window's boxes, by what they are.
struct BrowserBoxes {
    t_object *gridArea = nullptr, *listArea = nullptr, *gridLight = nullptr, *listLight = nullptr;
    t_object *gridLabel = nullptr, *listLabel = nullptr;
    std::vector<t_object *> resultViews; // "results" and "photogrid" boxes
};

t_rect rectOf(t_object *box) {
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    return r;
}

t_atom_long findBrowserWindow(t_object *patcher, void *out) {
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (object_classname(b) == gensym("modeindicator")) {
            *static_cast<t_object **>(out) = patcher;
            return 1;
        }
    return 0;
}

BrowserBoxes browserBoxes() {
    t_object *window = nullptr;
    patcher_eachdo(findBrowserWindow, &window);
    BrowserBoxes found;
    if (!window) return found;
    for (t_object *b = jpatcher_get_firstobject(window); b; b = jbox_get_nextobject(b)) {
        t_symbol *c = object_classname(b);
        const bool left = rectOf(b).x < 120;
        if (c == gensym("clickscreen")) (left ? found.gridArea : found.listArea) = b;
        else if (c == gensym("modeindicator")) (left ? found.gridLight : found.listLight) = b;
        else if (c == gensym("markup") && rectOf(b).y == 31) (left ? found.gridLabel : found.listLabel) = b;
        else if (c == gensym("results") || c == gensym("photogrid")) found.resultViews.push_back(b);
    }
    return found;
}

std::vector<std::string> classesOf(const std::vector<t_object *> &boxes) {
    std::vector<std::string> out;
    for (t_object *b : boxes) out.push_back(object_classname(b)->s_name);
    return out;
}

void press(t_object *browser, t_object *area, t_object *view) {
    using ScreenCall = void *(*)(t_object *, t_object *, t_object *, t_pt, long);
    auto call = reinterpret_cast<ScreenCall>(object_getmethod(browser, gensym("clickscreen_mousedown")));
    ASSERT_NE(call, nullptr);
    call(browser, area, view, t_pt{10, 10}, 0);
    tessel::test::drainQueue();
}

std::vector<double> textColour(t_object *label) {
    double c[4] = {-1, -1, -1, -1};
    object_attr_getdouble_array(label, gensym("textcolor"), 4, c);
    return {c[0], c[1], c[2], c[3]};
}

} // namespace

TEST(BrowserViewModes, TheButtonsSwitchBetweenGridAndList) {
    if (!viewModesOnDisplay()) GTEST_SKIP() << "no display to show the browser on";
    auto *p = tessel::test::patcherWithSettings("@defrect 40 40 400 300 @title modes");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::drainQueue();
    t_object *view = jpatcher_get_firstview(p);
    ASSERT_NE(view, nullptr);
    t_object *owner = categoryowner_get(gensym("browser_images"), gensym("box"));
    ASSERT_NE(owner, nullptr);
    object_attr_setsym(owner, gensym("results_classname"), gensym("photogrid"));
    t_object *browser = tessel::browser::patcherbrowser_open(view, gensym("browser_images"));
    ASSERT_NE(browser, nullptr);
    tessel::test::drainQueue();

    BrowserBoxes boxes = browserBoxes();
    ASSERT_NE(boxes.gridArea, nullptr);
    ASSERT_NE(boxes.listArea, nullptr);
    ASSERT_NE(boxes.gridLight, nullptr);
    ASSERT_NE(boxes.listLabel, nullptr);
    const struct {
        t_object *box;
        t_rect rect;
    } placed[] = {
        {boxes.gridLabel, {22, 31, 98, 24}}, {boxes.listLabel, {142, 31, 98, 24}}, {boxes.gridLight, {7, 36, 12, 12}},
        {boxes.listLight, {127, 36, 12, 12}}, {boxes.gridArea, {0, 31, 120, 24}},  {boxes.listArea, {120, 31, 120, 24}},
    };
    for (const auto &b : placed) {
        const t_rect r = rectOf(b.box);
        EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}),
                  std::vector<double>({b.rect.x, b.rect.y, b.rect.width, b.rect.height}));
    }

    // List: the results list with its filter tabs, below the buttons and
    // the owner's option row; the list button lit in "parchment".
    press(browser, boxes.listArea, view);
    boxes = browserBoxes();
    EXPECT_EQ(classesOf(boxes.resultViews), (std::vector<std::string>{"results", "results"}));
    EXPECT_EQ(object_attr_getsym(owner, gensym("results_classname")), gensym("results"));
    EXPECT_EQ(object_attr_getlong(boxes.listLight, gensym("value")), 1);
    EXPECT_EQ(object_attr_getlong(boxes.gridLight, gensym("value")), 0);
    t_jrgba parchment{0, 0, 0, 0}, off{0, 0, 0, 0};
    if (jcolor_lookup(gensym("parchment"))) jcolor_getcolor(gensym("parchment"), &parchment, &off);
    EXPECT_EQ(textColour(boxes.listLabel),
              (std::vector<double>{parchment.red, parchment.green, parchment.blue, parchment.alpha}));
    EXPECT_EQ(textColour(boxes.gridLabel), (std::vector<double>{1, 1, 1, 1}));
    for (t_object *v : boxes.resultViews) EXPECT_GE(rectOf(v).y, 31 + 24) << "below the buttons";

    // A second press on the lit button changes nothing; the grid button
    // brings the grid back, alone.
    t_object *list = boxes.resultViews.front();
    press(browser, boxes.listArea, view);
    EXPECT_EQ(browserBoxes().resultViews.front(), list);
    press(browser, boxes.gridArea, view);
    boxes = browserBoxes();
    EXPECT_EQ(classesOf(boxes.resultViews), std::vector<std::string>{"photogrid"});
    EXPECT_EQ(object_attr_getsym(owner, gensym("results_classname")), gensym("photogrid"));
    EXPECT_EQ(object_attr_getlong(boxes.gridLight, gensym("value")), 1);
    EXPECT_EQ(rectOf(boxes.resultViews.front()).x, 0) << "the grid takes the window's width";

    tessel::browser::patcherbrowser_open(view, gensym("browser_images")); // the same command closes it
    tessel::test::drainQueue();
    EXPECT_EQ(tessel::browser::patcherbrowser_find(view), nullptr);
    object_free(p);
}

// A drag over the browser's view (a result on its way to the canvas)
// shrinks the browser; the press's end then closes it.
TEST(BrowserViewModes, ADragOverTheViewShrinksTheBrowserAndItsEndClosesIt) {
    if (!viewModesOnDisplay()) GTEST_SKIP() << "no display to show the browser on";
    auto *p = tessel::test::patcherWithSettings("@defrect 40 40 400 300 @title shrink");
    ASSERT_NE(p, nullptr);
    object_method(p, gensym("vis"));
    tessel::test::drainQueue();
    t_object *view = jpatcher_get_firstview(p);
    t_object *browser = tessel::browser::patcherbrowser_open(view, gensym("browser_images"));
    ASSERT_NE(browser, nullptr);
    tessel::test::drainQueue();
    // A press's end alone leaves it open.
    object_method(browser, gensym("mouseup"));
    tessel::test::drainQueue();
    ASSERT_EQ(tessel::browser::patcherbrowser_find(view), browser);
    object_method(view, gensym("dragactive"), reinterpret_cast<void *>(intptr_t(1)));
    object_method(browser, gensym("mouseup"));
    tessel::test::drainQueue();
    EXPECT_EQ(tessel::browser::patcherbrowser_find(view), nullptr);
    object_free(p);
}
