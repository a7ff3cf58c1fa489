// A box's stored text atoms turned into its text field's text: each update
// shows the atoms the box stores now, whole, through every entry point.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "box_support.h"
#include "tessel/box/jbox.h"
#include "tessel/kernel/atombuf.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/object.h"

using namespace tessel::test;

namespace {

class BoxText : public BoxTest {};

std::string fieldText(t_jbox *b) {
    char *text = nullptr;
    object_method(b->b_textfield, gensym("gettextptr"), &text, nullptr);
    return text ? text : "";
}

// The box's stored atoms replaced by those of text.
void storeAtoms(t_jbox *b, const std::string &text) {
    std::string copy = text;
    char *chars = copy.data();
    auto *atoms = static_cast<t_atombuf *>(b->b_textatoms);
    ASSERT_EQ(atombuf_text(&atoms, &chars, t_atom_long(copy.size())), 0);
    b->b_textatoms = atoms;
}

} // namespace

TEST_F(BoxText, EachUpdateShowsTheStoredAtomsWholeAfterALongerText) {
    t_object *p = patcher();
    std::string longText = "first";
    for (int i = 0; i < 60; ++i) longText += " word" + std::to_string(i);
    auto *b = reinterpret_cast<t_jbox *>(box(p, "{\"tesselclass\": \"btest_text\", \"text\": \"" + longText + "\"}"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->b_textfield, nullptr);
    storeAtoms(b, longText);
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), longText);

    // Shorter texts after it: nothing of the longer one may follow them.
    storeAtoms(b, "x 1");
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), "x 1");
    storeAtoms(b, "yy 2.5 zz");
    jbox_updatetextfield_safe(&b->b_ob, 1);
    EXPECT_EQ(fieldText(b), "yy 2.5 zz");
    t_systhread_mutex mutex = nullptr;
    ASSERT_EQ(systhread_mutex_new(&mutex, 0), 0);
    storeAtoms(b, "q");
    jbox_updatetextfield_lockmutex(&b->b_ob, mutex);
    EXPECT_EQ(fieldText(b), "q");
    systhread_mutex_free(mutex);

    // No atoms stored: the field shows an empty text.
    storeAtoms(b, "");
    jbox_updatetextfield(&b->b_ob);
    EXPECT_EQ(fieldText(b), "");
}
