// The scripted drawing object working for a box: "redraw" asks for the
// whole box to be drawn again, and "attr_setfill" takes the drawing's
// source from one of the box's colour attributes.
#include <gtest/gtest.h>

#include "box_support.h"
#include "graphics/drawing_support.h"
#include "tessel/graphics/context.h"
#include "tessel/graphics/mgraphics.h"
#include "tessel/graphics/path.h"
#include "tessel/graphics/surface.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

// Runs a scripted drawing object with a box as its owner. drawingFor passes the box as the one
// creation argument, and the tests then talk to the drawing by messages and attributes. What comes
// of it is read from the box's redraw state or from a pixel of a small surface.
class MgraphicsOwner : public BoxTest {
protected:
    t_object *drawingFor(t_object *owner) {
        t_atom a;
        atom_setobj(&a, owner);
        return reinterpret_cast<t_object *>(mgraphics_new(gensym("mgraphics"), 1, &a));
    }
};

TEST_F(MgraphicsOwner, RedrawAsksForTheWholeOwnerBox) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_plain\", \"patching_rect\": [10, 10, 40, 20]}");
    ASSERT_NE(b, nullptr);
    auto *jb = reinterpret_cast<t_jbox *>(b);
    // Cleared first, so that the value checked below comes from the redraw message and not from
    // the making of the box.
    jb->b_redraw = JBOX_REDRAW_NONE;
    t_object *drawing = drawingFor(b);
    ASSERT_NE(drawing, nullptr);
    object_method(drawing, gensym("redraw"));
    EXPECT_EQ(jb->b_redraw, JBOX_REDRAW_ALL);
    object_free(drawing);
}

TEST_F(MgraphicsOwner, TheFillComesFromTheOwnersColourAttribute) {
    t_object *p = patcher();
    t_object *b = box(p, "{\"tesselclass\": \"btest_colour\", \"patching_rect\": [10, 10, 40, 20], "
                         "\"color\": [0.0, 0.0, 1.0, 1.0]}");
    ASSERT_NE(b, nullptr);
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
    t_jgraphics *g = jgraphics_create(s);
    t_object *drawing = drawingFor(b);
    ASSERT_NE(drawing, nullptr);
    // The drawing gets the same context the test fills through below, so the source that
    // attr_setfill sets is the one jgraphics_fill uses.
    object_attr_setobj(drawing, gensym("jgraphics"), g);
    t_atom_long size[2] = {8, 8};
    object_attr_setlong_array(drawing, gensym("size"), 2, size);
    t_atom name;
    atom_setsym(&name, gensym("color"));
    object_method_typed(drawing, gensym("attr_setfill"), 1, &name, nullptr);
    jgraphics_rectangle(g, 0, 0, 8, 8);
    jgraphics_fill(g);
    EXPECT_EQ(pixelAt(s, 4, 4), kBlue);
    // The drawing goes before the context it was given, and the context before its surface.
    object_free(drawing);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

} // namespace
