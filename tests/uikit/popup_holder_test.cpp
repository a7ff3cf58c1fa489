// The popup holder made by class name with a held patcher view, as its
// users make it: its place from the held view's rectangle or beside an
// owner view's toolbar item (an owner of the tests' own answers where its
// item is), the arrow's room, a thicker border that leaves the content in
// place, the border colour's defaults, the move onto the screen at show,
// the follower of the owner's window, and a click outside an autodismissing
// popup.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "tessel/graphics/conversions.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/memory.h"
#include "tessel/object/attr_args.h"
#include "tessel/object/attribute.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "uikit/popup_holder.h"
#include "uikit/popup_holder_component.h"
#include "uikit_support.h"

namespace {

using tessel::uikit::JPopupHolderComponent;

// An owner view of the tests' own: its toolbar item's screen rectangle and
// toolbar position, its rectangle and its component, as a patcher view
// answers them.
struct Owner {
    // Has to stay first: an Owner is allocated and passed about as a plain object, so both
    // addresses must be the same.
    t_object ob;
    t_rect item;
    // Which edge the toolbar is on, as the placement cases below use it: 0 top, 1 bottom, 2 right,
    // 3 left.
    t_atom_long bar;
    t_rect rect;
    juce::Component *component;
};
// Null until the first owner is made. The class is registered once and shared by all tests.
t_class *ownerClass = nullptr;

void *ownerItem(Owner *x, t_symbol *, t_rect *out, t_atom_long *bar) {
    if (out) *out = x->item;
    // For an item of no width the caller's value is left alone. An item that is not found thus
    // reports no toolbar, whatever bar holds.
    if (bar && x->item.width > 0) *bar = x->bar;
    return nullptr;
}
void *ownerComponent(Owner *x, void **out) {
    if (out) *out = x->component;
    return nullptr;
}
// Getter behind the "rect" attribute. It sees to the room for four atoms through atom_alloc_array,
// so a caller may pass its own array or none.
t_max_err ownerRect(Owner *x, t_object *, t_atom_long *ac, t_atom **av) {
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != KERNEL_ERR_NONE) return KERNEL_ERR_OUT_OF_MEM;
    *ac = 4;
    // The order x, y, width, height is what a reader of a rectangle attribute expects.
    const double v[4] = {x->rect.x, x->rect.y, x->rect.width, x->rect.height};
    for (int i = 0; i < 4; ++i) atom_setfloat(*av + i, v[i]);
    return KERNEL_ERR_NONE;
}

Owner *newOwner(t_rect item, t_atom_long bar) {
    if (!ownerClass) {
        t_class *c = class_new("uikittest_popupowner", nullptr, nullptr, int32_t(sizeof(Owner)), nullptr, 0);
        // These names are the interface: the popup reaches its owner by message name, so a changed
        // spelling here would leave it without an answer.
        class_addmethod(c, reinterpret_cast<method>(ownerItem), "gettoolbaritemscreenboundsandbar", ATOMTYPE_CANT, 0);
        class_addmethod(c, reinterpret_cast<method>(ownerComponent), "getcomponent", ATOMTYPE_CANT, 0);
        class_addattr(c, attribute_new("rect", gensym("float64"), 0, reinterpret_cast<method>(ownerRect), nullptr));
        class_register(gensym("nobox"), c);
        ownerClass = c;
    }
    auto *o = static_cast<Owner *>(object_alloc(ownerClass));
    o->item = item;
    o->bar = bar;
    // An empty rectangle and no component by default. A test that needs a window behind the owner
    // sets the component before it makes the holder.
    o->rect = t_rect{0, 0, 0, 0};
    o->component = nullptr;
    return o;
}

class PopupHolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The 100 by 80 rectangle is the base of the sizes expected below: with a border of 3 on
        // each side, a popup is 106 by 86.
        patcher_ = tessel::test::patcherFromJsonText(
            R"({"patcher": {"fileversion": 1, "rect": [200.0, 150.0, 100.0, 80.0], "locked": 1,
                "locked_bgcolor": [0.9, 0.9, 0.6, 1.0], "boxes": [], "lines": []}})");
        ASSERT_NE(patcher_, nullptr);
    }
    // A view of the patcher without a window of its own: each holder holds
    // one of its own.
    t_object *newView() {
        t_atom args[2];
        atom_setobj(args, patcher_);
        atom_setsym(args + 1, gensym(""));
        auto *v = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 2, args));
        // Recorded here so that TearDown frees it; callers do not.
        if (v) views_.push_back(v);
        return v;
    }
    void TearDown() override {
        // Holders go first because they refer to the owners and views, then those, and last the
        // patcher that the views were made from.
        for (t_object *h : holders_) object_free(h);
        for (Owner *o : owners_) object_free(o);
        for (t_object *v : views_) object_free(v);
        if (patcher_) object_free(patcher_);
        tessel::test::runLoopFor(20);
    }
    // A holder made by class name, with the attribute values given as a
    // creation dictionary (JSON), as its users make it.
    // The holder's view is view_ from then on.
    t_object *holder(const std::string &attributes = "", Owner *owner = nullptr) {
        view_ = newView();
        if (!view_) return nullptr;
        t_atom args[2];
        atom_setobj(args, view_);
        t_dictionary *d = nullptr;
        // Without attributes or an owner no dictionary is made, and the holder is created from the
        // view alone.
        if (!attributes.empty() || owner) {
            d = dictionary_new();
            if (owner) {
                t_atom o;
                atom_setobj(&o, &owner->ob);
                dictionary_appendatom(d, gensym("ownerview"), &o);
            }
            t_atom_long n = 0;
            t_atom *av = nullptr;
            const std::string text = attributes;
            // The text is in the form "@toolbarcmd colors @drawarrow 1". It is parsed into an
            // array of atoms, which attr_args_dictionary then files in the dictionary by attribute
            // name. The parser allocates that array, so it is freed here once the dictionary has
            // been filled.
            atom_setparse(&n, &av, text.c_str());
            attr_args_dictionary(d, n, av);
            sysmem_freeptr(av);
            atom_setobj(args + 1, d);
        }
        // The count has to match what was filled in: the second atom is set only when there is a
        // dictionary.
        auto *h = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpopupholder"), d ? 2 : 1, args));
        if (d) {
            dictionary_chuckentry(d, gensym("ownerview")); // the owner is not the dictionary's
            // Freed as soon as the holder exists, so a holder must take what it needs from the
            // dictionary while it is being made.
            object_free(d);
        }
        if (h) holders_.push_back(h);
        return h;
    }
    // The owner given in the creation dictionary too.
    t_object *withOwner(Owner *o, const std::string &attributes) {
        // TearDown frees each entry of owners_, so an owner may be passed here only once.
        owners_.push_back(o);
        return holder(attributes, o);
    }
    // The result is dereferenced unchecked, which is why the tests assert that the holder was made
    // before calling this.
    static JPopupHolderComponent &component(t_object *h) { return *jpopupholder_getcomponent(h); }

    t_object *patcher_ = nullptr, *view_ = nullptr;
    std::vector<t_object *> holders_, views_;
    std::vector<Owner *> owners_;
};

TEST_F(PopupHolder, WithoutAToolbarCommandItKeepsThePlaceOfTheHeldViewsRectangle) {
    t_object *h = holder();
    ASSERT_NE(h, nullptr);
    t_rect r{0, 0, 0, 0};
    object_attr_get_rect(view_, gensym("rect"), &r);
    // Three pixels are added on every side, so 100 by 80 becomes 106 by 86 and the corner moves up
    // and left by 3.
    const juce::Rectangle<int> expected = juce::Rectangle<int>(int(r.x), int(r.y), int(r.width), int(r.height)).expanded(3);
    EXPECT_EQ(component(h).getBounds(), expected) << "the rectangle grown by the border";
    EXPECT_NE(component(h).content(), nullptr) << "it holds the view's canvas";
    t_rect inside{0, 0, 0, 0};
    // getrect answers the content's rectangle within the popup. It starts after the border and
    // keeps the view's own width.
    object_method(h, gensym("getrect"), &inside);
    EXPECT_EQ(inside.x, 3);
    EXPECT_EQ(inside.width, r.width);
    EXPECT_EQ(object_attr_getlong(h, gensym("followedges")), 5) << "left and top";
}

TEST_F(PopupHolder, ItGoesBelowOrBesideTheOwnersToolbarItem) {
    struct Case {
        t_rect item;
        t_atom_long bar;
        const char *extra;
        // The arrow's side is the popup's edge that faces the item, so a popup below its item has
        // it at the top.
        int side;
        juce::Point<int> topLeft;
    };
    // The popup is 106 by 86 with its border of 3.
    const Case cases[] = {
        {{400, 50, 80, 20}, 0, "", JPopupHolderComponent::kArrowTop, {440 - 53, 70}},
        {{400, 500, 80, 20}, 1, "", JPopupHolderComponent::kArrowBottom, {440 - 53, 500 - 86}},
        {{400, 500, 80, 20}, 1, "@positioninsidetoolbar 1", JPopupHolderComponent::kArrowTop, {440 - 53, 520}},
        {{20, 300, 30, 60}, 3, "", JPopupHolderComponent::kArrowLeft, {50, 330 - 43}},
        {{900, 300, 30, 60}, 2, "@toolbaroffset 4", JPopupHolderComponent::kArrowRight, {900 - 110, 330 - 43}},
    };
    // In the first case the item's centre is 400 + 80 / 2 = 440, half the popup's width is 53, so
    // x is 387 and y is the item's bottom, 50 + 20 = 70. At a side toolbar the centring is
    // vertical: 300 + 60 / 2 = 330, less 43. In the last case the offset of 4 is added to the
    // width: 900 - 106 - 4 = 790.
    for (const Case &c : cases) {
        Owner *o = newOwner(c.item, c.bar);
        const std::string attributes = std::string("@toolbarcmd colors ") + c.extra;
        t_object *h = withOwner(o, attributes);
        ASSERT_NE(h, nullptr);
        // The holder still knows its owner although the creation dictionary is gone.
        EXPECT_EQ(object_attr_getobj(h, gensym("ownerview")), &o->ob);
        EXPECT_EQ(component(h).arrowside, c.side) << c.bar << c.extra;
        EXPECT_EQ(component(h).getPosition(), c.topLeft) << c.bar << c.extra;
    }
}

TEST_F(PopupHolder, AnItemTheOwnerCannotFindPlacesThePopupByAnEmptyRectangleAtTheOrigin) {
    // The owner's bar is 2, which would put the popup at the item's left. Because the item has no
    // width, ownerItem does not report it, and the popup is placed as for 0.
    t_object *h = withOwner(newOwner({0, 0, 0, 0}, 2), "@toolbarcmd nothing");
    ASSERT_NE(h, nullptr);
    // Code 0: below an item at (0, 0) and 0 wide, centred on the owner's
    // (empty) rectangle, since that lies left of the item's margin.
    EXPECT_EQ(component(h).getPosition(), juce::Point<int>(-53, 0));
    EXPECT_EQ(component(h).arrowside, JPopupHolderComponent::kArrowTop);
}

TEST_F(PopupHolder, AnArrowMakesThePopupTallerOrWiderByTwiceItsSize) {
    // The items are longer than the popup along their toolbar, 300 against 106 and 200 against 86.
    Owner *below = newOwner({400, 50, 300, 20}, 0), *beside = newOwner({400, 300, 20, 200}, 3);
    t_object *plain = withOwner(below, "@toolbarcmd colors");
    // An owner of its own, though its values equal those of below: reusing that one would enter it
    // twice in owners_ and free it twice.
    t_object *topArrow = withOwner(newOwner({400, 50, 300, 20}, 0), "@toolbarcmd colors @drawarrow 1");
    t_object *sideArrow = withOwner(beside, "@toolbarcmd colors @drawarrow 1");
    for (t_object *h : {plain, topArrow, sideArrow}) ASSERT_NE(h, nullptr);
    // Room of 16 is kept at both the top and the bottom, not just on the arrow's side: 86 + 32 =
    // 118.
    EXPECT_EQ(component(topArrow).getHeight(), component(plain).getHeight() + 32);
    EXPECT_EQ(component(topArrow).getWidth(), component(plain).getWidth());
    EXPECT_EQ(component(sideArrow).getWidth(), component(plain).getWidth() + 32);
    EXPECT_EQ(component(sideArrow).getHeight(), component(plain).getHeight());
    // The border's 3 and the arrow's 16 add up to an inset of 19, which is where the content
    // begins.
    EXPECT_EQ(component(topArrow).getBorderInsets().getTop(), 3 + 16);
}

TEST_F(PopupHolder, AThickerBorderGrowsThePopupAndLeavesTheContentWhereItWas) {
    t_object *h = holder();
    ASSERT_NE(h, nullptr);
    JPopupHolderComponent &p = component(h);
    // contentBounds is relative to the popup, so adding the popup's position gives its place on
    // the screen.
    const juce::Rectangle<int> before = p.getBounds(), contentOnScreen = p.contentBounds() + p.getPosition();
    object_attr_setfloat(h, gensym("borderthickness"), 5.0);
    // From 3 to 5 the border gains 2 on each side, so 106 by 86 becomes 110 by 90. The corner
    // moves out by 2 and the content moves in by 2, which cancel out on the screen.
    EXPECT_EQ(p.getBounds(), before.expanded(2));
    EXPECT_EQ(p.contentBounds() + p.getPosition(), contentOnScreen);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(h, gensym("borderthickness")), 5.0);
}

TEST_F(PopupHolder, ABorderColourOfThreeValuesIsOpaque) {
    t_object *h = holder();
    ASSERT_NE(h, nullptr);
    double rgb[3] = {1.0, 0.0, 0.5};
    object_attr_setdouble_array(h, gensym("bordercolor"), 3, rgb);
    double back[4] = {0, 0, 0, 0};
    // All four values come back although three were set; the missing alpha is filled in as 1.
    ASSERT_EQ(object_attr_getdouble_array(h, gensym("bordercolor"), 4, back), 4);
    EXPECT_DOUBLE_EQ(back[0], 1.0);
    EXPECT_DOUBLE_EQ(back[1], 0.0);
    // The tolerance suits a colour kept in steps of 1/255: the nearest to one half are 127/255 =
    // 0.498 and 128/255 = 0.502.
    EXPECT_NEAR(back[2], 0.5, 0.003);
    EXPECT_DOUBLE_EQ(back[3], 1.0);
    double grey[4] = {0, 0, 0, 0};
    // A second holder, because the first one's colour has been changed.
    t_object *fresh = holder();
    object_attr_getdouble_array(fresh, gensym("bordercolor"), 4, grey);
    // 0x55 is 85, and 85 / 255 is one third.
    EXPECT_NEAR(grey[0], 0x55 / 255.0, 1e-6) << "the default";
}

TEST_F(PopupHolder, OnlyAPopupOffTheScreenIsMovedOntoItAtShowAndThenBesideItsItem) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    const juce::Rectangle<int> area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The item sits close to the bottom right corner, so a popup pushed back onto the screen there
    // has to land on top of it.
    Owner *o = newOwner({double(area.getRight() - 40), double(area.getBottom() - 30), 30, 20}, 0);
    t_object *h = withOwner(o, "@toolbarcmd colors");
    ASSERT_NE(h, nullptr);
    JPopupHolderComponent &p = component(h);
    p.setTopLeftPosition(area.getRight() - 30, area.getY() + 100); // 30 pixels still on the screen
    p.positionForShow();
    EXPECT_EQ(p.getX(), area.getRight() - 30) << "close enough: not moved";
    // Wholly outside, 200 pixels past both edges, so this time it is moved.
    p.setTopLeftPosition(area.getRight() + 200, area.getBottom() + 200);
    p.positionForShow();
    EXPECT_EQ(p.getBottom(), area.getBottom());
    // Pushing it into the corner alone would cover the item, whose left edge is 40 from the area's
    // right. The popup is therefore shifted left until it ends 5 pixels before that edge, and it
    // keeps its bottom on the area's.
    EXPECT_EQ(p.getRight(), area.getRight() - 40 - 5) << "beside the item it covered, 5 pixels off";
}

TEST_F(PopupHolder, APopupShownWithAutodismissHidesOnAClickOutsideAndTheViewIsNoLongerVisible) {
    TESSEL_UIKIT_REQUIRE_DISPLAY();
    // A real component on the desktop: following needs a window that can move, and the click below
    // needs a peer to arrive through.
    auto owner = std::make_unique<juce::Component>();
    owner->setBounds(100, 100, 500, 400);
    owner->setOpaque(true);
    owner->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    owner->setVisible(true);
    Owner *o = newOwner({300, 120, 60, 20}, 0);
    // Set before the holder is made, so the owner can answer getcomponent from the start.
    o->component = owner.get();
    t_object *h = withOwner(o, "@toolbarcmd colors @drawarrow 1 @followownerview 1 @autodismiss 1");
    ASSERT_NE(h, nullptr);
    JPopupHolderComponent &p = component(h);
    // Set to 1 beforehand, so the 0 read at the end can only come from the popup's hiding.
    object_attr_setlong(view_, gensym("visible"), 1);
    object_method(h, gensym("vis"));
    tessel::test::runLoopFor(60);
    ASSERT_TRUE(p.isShowing());
    // With autodismiss the popup is modal while it shows, and so it hears of a press on another
    // window.
    EXPECT_TRUE(p.isCurrentlyModal());
    tessel::test::saveSnapshot(p, "popup");
    ASSERT_NE(p.follower(), nullptr);
    const juce::Point<int> at = p.getPosition();
    owner->setTopLeftPosition(130, 110);
    // The owner's window went from (100, 100) to (130, 110), and the popup moves by the same (30,
    // 10).
    EXPECT_EQ(p.getPosition(), at + juce::Point<int>(30, 10)) << "it follows the owner's window";

    // A press on the owner's window, outside the popup.
    juce::ComponentPeer *peer = owner->getPeer();
    ASSERT_NE(peer, nullptr);
    using Source = juce::MouseInputSource::InputSourceType;
    const juce::int64 t = juce::Time::currentTimeMillis();
    const float pr = juce::MouseInputSource::defaultPressure, or_ = juce::MouseInputSource::defaultOrientation;
    // The point is relative to the owner's window, so it is (580, 460) on the screen. The popup is
    // centred on 330 + 30 = 360 and 106 wide, and it ends at 140 + 118 + 10 = 268, so the press is
    // well clear of it.
    peer->handleMouseEvent(Source::mouse, {450.0f, 350.0f}, {}, pr, or_, t);
    peer->handleMouseEvent(Source::mouse, {450.0f, 350.0f}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                           pr, or_, t + 10);
    peer->handleMouseEvent(Source::mouse, {450.0f, 350.0f}, {}, pr, or_, t + 30);
    tessel::test::runLoopFor(30);
    EXPECT_FALSE(p.isShowing());
    EXPECT_FALSE(p.isCurrentlyModal());
    EXPECT_EQ(object_attr_getlong(view_, gensym("visible")), 0);
    // Hiding also drops the follower, so nothing tracks the owner's window when it is destroyed
    // next.
    EXPECT_EQ(p.follower(), nullptr);
    owner.reset();
}

TEST_F(PopupHolder, InvisStoresThePopupsPlaceAsThePatchersDefaultRectangle) {
    t_object *h = holder();
    ASSERT_NE(h, nullptr);
    // Moved by hand, so the stored place cannot be mistaken for the one it was given when made.
    component(h).setTopLeftPosition(321, 222);
    object_method(h, gensym("invis"));
    t_rect d{0, 0, 0, 0};
    object_attr_get_rect(patcher_, gensym("defrect"), &d);
    EXPECT_EQ(d.x, 321);
    EXPECT_EQ(d.y, 222);
    // The stored rectangle is the popup's whole outline, border included. It is compared before
    // setrect below changes the size.
    EXPECT_EQ(d.width, component(h).getWidth());
    const t_rect inside{10, 20, 50, 40};
    // setrect takes the content's rectangle and the popup adds its border of 3 around it: 10 - 3 =
    // 7, 20 - 3 = 17, 50 + 6 = 56 and 40 + 6 = 46.
    object_method(h, gensym("setrect"), &inside);
    EXPECT_EQ(component(h).getBounds(), juce::Rectangle<int>(7, 17, 56, 46));
    // The answer is a number carried in the pointer that a message returns, so it is compared as
    // one and never dereferenced.
    EXPECT_EQ(object_method(h, gensym("paintsbackground")), reinterpret_cast<void *>(1));
}

} // namespace
