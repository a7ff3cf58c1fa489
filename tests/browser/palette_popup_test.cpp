// The palette window on the test display, filled from object data with
// several categories: one row of icons under a row of tabs, the shown
// category's icons from y 45 and the others' out of sight until their tab
// is pressed; a second double click only brings the window up; the empty
// "webtest" box answers its notices with 0.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "browser/object_data.h"
#include "browser/palette_layout.h"
#include "patcherview/box_component.h"
#include "support/queue_drain.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"

namespace {

bool paletteOnDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

juce::Component *paletteWindowNamed(const juce::String &name) {
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (juce::Component *c = juce::Desktop::getInstance().getComponent(i); c->getName() == name && c->isVisible())
            return c;
    return nullptr;
}

int paletteWindowsNamed(const juce::String &name) {
    int n = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        n += juce::Desktop::getInstance().getComponent(i)->getName() == name;
    return n;
}

// The boxes shown in a window, by class name.
std::map<t_symbol *, std::vector<t_object *>> paletteBoxesIn(juce::Component *window) {
    std::map<t_symbol *, std::vector<t_object *>> out;
    std::function<void(juce::Component *)> walk = [&](juce::Component *c) {
        if (auto *b = dynamic_cast<tessel::patcherview::BoxComponent *>(c)) out[object_classname(b->box())].push_back(b->box());
        for (juce::Component *child : c->getChildren()) walk(child);
    };
    walk(window);
    return out;
}

t_rect paletteRectOf(t_object *box) {
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    return r;
}

using PaletteScreenCall = void *(*)(t_object *, t_object *, t_object *, t_pt, long);

} // namespace

TEST(PaletteWindow, SeveralCategoriesShowTabsAndTheChosenCategorysIcons) {
    if (!paletteOnDisplay()) GTEST_SKIP() << "no display to show the palette on";
    // Two classes of categories of their own beside the registry's "Basic".
    t_dictionary *data = dictionary_new();
    t_dictionary *alpha = dictionary_sprintf("@categories Alpha"), *beta = dictionary_sprintf("@categories Beta");
    dictionary_appenddictionary(data, gensym("paletteclassa"), reinterpret_cast<t_object *>(alpha));
    dictionary_appenddictionary(data, gensym("paletteclassb"), reinterpret_cast<t_object *>(beta));
    tessel::browser::objdata_read(data);
    object_free(data);

    auto *palette = static_cast<t_object *>(object_new(gensym("box"), gensym("palettepopup")));
    ASSERT_NE(palette, nullptr);
    object_method(palette, gensym("dblclick"));
    tessel::test::drainQueue();
    juce::Component *window = paletteWindowNamed("Palette");
    ASSERT_NE(window, nullptr);

    auto boxes = paletteBoxesIn(window);
    const auto &icons = boxes[gensym("svgcolor")];
    const auto &tabs = boxes[gensym("clickscreen")];
    ASSERT_EQ(tabs.size(), 3u) << "Basic, Alpha and Beta";
    // The most icons are Basic's: one row of them.
    size_t basic = 0;
    for (t_object *icon : icons) basic += object_attr_getlong(icon, gensym("dataindex")) == 0;
    const auto grid = tessel::browser::paletteGrid(3, int(basic));
    EXPECT_EQ(window->getWidth(), grid.width);
    EXPECT_EQ(window->getHeight(), grid.height);
    EXPECT_EQ(grid.height, 32 + 49 + 33);
    for (t_object *tab : tabs) EXPECT_EQ(paletteRectOf(tab).y, 5);

    auto shown = [&](t_atom_long category) {
        int at45 = 0, away = 0;
        for (t_object *icon : icons) {
            const bool mine = object_attr_getlong(icon, gensym("dataindex")) == category;
            const t_rect r = paletteRectOf(icon);
            if (mine) at45 += r.y == 45;
            else away += r.y == 45;
        }
        return std::pair{at45, away};
    };
    EXPECT_EQ(shown(0), std::pair(int(basic), 0)) << "Basic first, alone";

    // Alpha's tab (sorted after Basic): its one icon, Basic's out of sight.
    std::vector<t_object *> byX(tabs);
    std::sort(byX.begin(), byX.end(), [](t_object *a, t_object *b) { return paletteRectOf(a).x < paletteRectOf(b).x; });
    auto press = [&](t_object *tab) {
        method m = object_getmethod(palette, gensym("clickscreen_mousedown"));
        ASSERT_NE(m, nullptr);
        reinterpret_cast<PaletteScreenCall>(m)(palette, tab, nullptr, t_pt{1, 1}, 0);
    };
    press(byX[1]);
    EXPECT_EQ(shown(1), std::pair(1, 0));
    for (t_object *icon : icons)
        if (object_attr_getlong(icon, gensym("dataindex")) == 0) {
            EXPECT_EQ(paletteRectOf(icon).x, -100);
            break;
        }
    // Its tab again changes nothing.
    press(byX[1]);
    EXPECT_EQ(shown(1), std::pair(1, 0));

    // A second double click makes no second window.
    object_method(palette, gensym("dblclick"));
    tessel::test::drainQueue();
    EXPECT_EQ(paletteWindowsNamed("Palette"), 1);
    object_free(palette);
    tessel::test::drainQueue();
    EXPECT_EQ(paletteWindowNamed("Palette"), nullptr) << "the palette takes its window with it";
}

TEST(PaletteWindow, WebtestAnswersItsNoticesWithNothing) {
    auto *w = static_cast<t_object *>(object_new(gensym("box"), gensym("webtest")));
    ASSERT_NE(w, nullptr);
    method notify = object_getmethod(w, gensym("notify"));
    ASSERT_NE(notify, nullptr);
    using Notify = t_max_err (*)(t_object *, t_symbol *, t_symbol *, void *, void *);
    EXPECT_EQ(reinterpret_cast<Notify>(notify)(w, gensym("nobox"), gensym("free"), nullptr, nullptr), 0);
    object_free(w);
}
