// The colour popup under a colour well, built of recording stand-ins for
// the "panel", "comment" and "slider" boxes that an application brings:
// a press and release on one cell sets the well's colour with the target's
// opacity, a release on another cell does nothing, the fill type switch
// writes the well's "filltype", a second popup closes the first; and where
// the popup is placed near the screen's right edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "colour_support.h"
#include "tessel/box/jbox.h"
#include "tessel/graphics/colour.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/accessors.h"
#include "uikit/colour/colour_palette.h"
#include "uikit/colour/colour_popup.h"
#include "uikit/colour/colour_well.h"
#include "uikit_support.h"

namespace {

using namespace tessel::uikit::colour;

// One stand-in class for the three: a box with a background colour, a text
// and a value, that keeps the "set" texts it was given.
struct StandIn {
    // Comes first so that a pointer to the object is also a pointer to its box, as the object and
    // box calls expect.
    t_jbox box;
    t_jrgba bgcolor;
    t_symbol *text;
    t_atom_long value;
};

std::vector<std::string> gSetTexts;

// In the order panel, comment, slider, the same index that standInNew takes; a filled first slot
// also tells that registration is done.
t_class *gClasses[3] = {};

void *standInMake(t_class *c, t_atom_long argc, t_atom *argv) {
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d || !c) return nullptr;
    auto *x = static_cast<StandIn *>(object_alloc(c));
    if (!x || jbox_new(&x->box, 0, argc, argv) != 0) return nullptr;
    x->text = gensym("");
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}

// A maker is not told which class it is called for, so each class gets its own instance, with N as
// its index in gClasses.
template <int N> void *standInNew(t_symbol *, t_atom_long argc, t_atom *argv) {
    return standInMake(gClasses[N], argc, argv);
}

void standInFree(StandIn *x) { jbox_free(&x->box); }

// Takes the first atom if it is a symbol; with no arguments or a number first, the text becomes
// empty, and that is recorded too.
void *standInSet(StandIn *x, t_symbol *, t_atom_long argc, t_atom *argv) {
    x->text = argc > 0 && argv && argv->a_type == ATOMTYPE_SYM ? atom_getsym(argv) : gensym("");
    gSetTexts.emplace_back(x->text->s_name);
    return nullptr;
}

// atom_alloc provides room for one atom when the caller brought none; the value goes out as that
// single integer.
t_max_err standInGet(StandIn *x, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0) return -1;
    atom_setlong(*av, x->value);
    return 0;
}

t_max_err standInSetValue(StandIn *x, t_atom_long ac, t_atom *av) {
    if (ac > 0 && av) x->value = atom_getlong(av);
    return 0;
}

void registerStandIns() {
    if (gClasses[0]) return;
    const char *names[3] = {"panel", "comment", "slider"};
    const method makers[3] = {reinterpret_cast<method>(standInNew<0>), reinterpret_cast<method>(standInNew<1>),
                              reinterpret_cast<method>(standInNew<2>)};
    for (int i = 0; i < 3; ++i) {
        t_class *c = class_new(names[i], makers[i], reinterpret_cast<method>(standInFree),
                               int32_t(sizeof(StandIn)), nullptr, ATOMTYPE_GIMME, 0);
        jbox_initclass(c, 0);
        class_addattr(c, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, nullptr,
                                               reinterpret_cast<method>(jgraphics_attr_setrgba), 0,
                                               int32_t(offsetof(StandIn, bgcolor))));
        class_addattr(c, attr_offset_new("text", gensym("symbol"), 0, nullptr, nullptr,
                                         int32_t(offsetof(StandIn, text))));
        class_addmethod(c, reinterpret_cast<method>(standInSet), "set", ATOMTYPE_GIMME, 0);
        class_addmethod(c, reinterpret_cast<method>(standInGet), "getvalueof", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(standInSetValue), "setvalueof", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), c);
        gClasses[i] = c;
    }
}

using ScreenCall = void *(*)(t_object *, t_object *, t_object *, t_pt, long);

class ColourPopup : public ::testing::Test {
protected:
    void SetUp() override {
        TESSEL_UIKIT_REQUIRE_DISPLAY();
        colorwell_initclass();
        registerStandIns();
        patcher_ = tessel::test::patcherFromJsonText(
            R"({"patcher": {"fileversion": 1, "rect": [100, 100, 300, 200], "boxes": [
                {"box": {"id": "obj-1", "tesselclass": "colorwell", "patching_rect": [20, 20, 20, 20],
                         "color": [0.1, 0.2, 0.3, 0.5], "captiontext": "Border"}},
                {"box": {"id": "obj-2", "tesselclass": "colorwell", "patching_rect": [60, 20, 20, 20],
                         "isfillattr": 1, "color": [1, 1, 1, 1]}}],
                "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
        // The plain colour's well first, then the fill's.
        for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
            wells_.push_back(jbox_get_object(b));
        ASSERT_EQ(wells_.size(), 2u);
        // The fill well carries isfillattr 1; whichever order the patcher lists its boxes in,
        // index 0 ends up as the plain one.
        if (object_attr_getlong(wells_[0], gensym("isfillattr"))) std::swap(wells_[0], wells_[1]);
    }
    void TearDown() override {
        // patcher_ is still null when SetUp stopped before making it.
        if (patcher_) object_free(patcher_);
        tessel::test::runLoopFor(20);
    }
    // showpopup is a toggle: on a well whose popup is open it closes it, and this returns null.
    // The tests do not free the popup; they close it through the well.
    t_object *open(t_object *well) {
        object_method(well, gensym("showpopup"));
        return static_cast<t_object *>(object_attr_getobj(well, gensym("popup")));
    }
    // The popup's click screen at a point: the first box of the popup's
    // patcher of class "clickscreen" that contains it.
    void press(t_object *popup, double x, double y, bool release = true, double rx = -1, double ry = -1) {
        t_object *screen = screenAt(popup, x, y);
        ASSERT_NE(screen, nullptr);
        t_rect r{};
        jbox_get_patching_rect(screen, &r);
        // The points are given in the popup patcher's coordinates, while the popup's handlers take
        // them relative to the screen, hence the subtraction.
        reinterpret_cast<ScreenCall>(object_getmethod(popup, gensym("clickscreen_mousedown")))(
            popup, screen, nullptr, t_pt{x - r.x, y - r.y}, 0);
        if (!release) return;
        // A negative rx means a release where the press was; ry is then ignored.
        if (rx < 0) rx = x, ry = y;
        reinterpret_cast<ScreenCall>(object_getmethod(popup, gensym("clickscreen_mouseup")))(
            popup, screen, nullptr, t_pt{rx - r.x, ry - r.y}, 0);
    }
    // Right and bottom edges are outside, so a point on the border of two screens belongs to just
    // one. Returns the box, not the object inside it.
    t_object *screenAt(t_object *popup, double x, double y) {
        for (t_object *b = jpatcher_get_firstobject(colorpopup_patcher(popup)); b; b = jbox_get_nextobject(b)) {
            if (object_classname(jbox_get_object(b)) != gensym("clickscreen")) continue;
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return b;
        }
        return nullptr;
    }
    t_object *patcher_ = nullptr;
    std::vector<t_object *> wells_;
};

TEST_F(ColourPopup, AClickOnACellSetsTheWellsColourAndKeepsItsOpacity) {
    t_object *popup = open(wells_[0]);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(colorpopup_current(), popup);
    // Titled: the grid's first row lies at 40.5 to 59.5; the screen starts at 40.
    press(popup, 40, 45); // cell 1 (236, 93, 87)
    t_jrgba c{};
    object_attr_getjrgba(wells_[0], gensym("color"), &c);
    EXPECT_NEAR(c.red, 236 / 255.0, 1e-9);
    EXPECT_NEAR(c.alpha, 0.5, 1e-9) << "the cell's colour with the well's opacity";
    // Cells are 35 wide: x 5 lies in cell 0 and 5 + 70 = 75 in cell 2.
    press(popup, 5, 45, true, 5 + 35 * 2, 45); // pressed on cell 0, released on cell 2
    object_attr_getjrgba(wells_[0], gensym("color"), &c);
    EXPECT_NEAR(c.red, 236 / 255.0, 1e-9) << "a release on another cell does nothing";
    EXPECT_NE(std::find(gSetTexts.begin(), gSetTexts.end(), "50%"), gSetTexts.end()) << "the opacity shown";
    object_method(wells_[0], gensym("showpopup")); // the well toggles it off
    EXPECT_EQ(object_attr_getobj(wells_[0], gensym("popup")), nullptr);
    EXPECT_EQ(colorpopup_current(), nullptr);
}

TEST_F(ColourPopup, TheFillTypeSwitchWritesTheWellsFillTypeAndASecondPopupClosesTheFirst) {
    t_object *first = open(wells_[0]);
    ASSERT_NE(first, nullptr);
    t_object *fill = open(wells_[1]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(object_attr_getobj(wells_[0], gensym("popup")), nullptr) << "the first popup closed";
    EXPECT_EQ(colorpopup_current(), fill);
    EXPECT_EQ(object_attr_getlong(wells_[1], gensym("filltype")), 0);
    // 170 falls within the row, so the click turns filltype from 0 to 1 and the shown text to
    // Gradient.
    press(fill, 10, 170); // the fill type row, titled: 161 to 187
    EXPECT_EQ(object_attr_getlong(wells_[1], gensym("filltype")), 1);
    EXPECT_NE(std::find(gSetTexts.begin(), gSetTexts.end(), "Gradient"), gSetTexts.end());
    object_method(wells_[1], gensym("showpopup"));
}

TEST(ColourPopupPlacement, ThePopupStaysOnTheDisplayAndTheCellsAreFoundByPoint) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    const juce::Rectangle<int> user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The well starts 30 short of the right edge, so a popup aligned with it would stick out and
    // is moved left until its right edge meets the display's.
    const t_rect nearRight{double(user.getRight() - 30), 100, 20, 20};
    const t_rect r = colorpopup_placement(nearRight, 4, kPopupTitled | kPopupFillEditing);
    EXPECT_DOUBLE_EQ(r.x + r.width, user.getRight());
    // The popup hangs below the well: 100 + 20 of height + the gap of 4 = 124.
    EXPECT_DOUBLE_EQ(r.y, 124);
    EXPECT_DOUBLE_EQ(r.height, 187);
    // Without the two flags the popup is 187 - 141 = 46 shorter.
    EXPECT_DOUBLE_EQ(colorpopup_placement(nearRight, 4, 0).height, 141);
    // Cells are 35 by 20, six to a row: (209, 99) is column 5 of row 4, so 4 * 6 + 5 = 29, the
    // last cell; 211 lies past the sixth column's end at 210 and gives -1.
    struct Case {
        double x, y;
        int cell;
    } const cases[] = {{0, 0, 0}, {34.9, 19.9, 0}, {35, 0, 1}, {0, 20, 6}, {209, 99, 29}, {211, 0, -1}};
    for (const Case &c : cases) EXPECT_EQ(colorpopup_cellat(c.x, c.y), c.cell) << c.x << " " << c.y;
}

} // namespace
