// The view's forwarding messages: its window, temporary windows that follow
// the application's activity, and file drags a hosting owner takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview_support.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/attribute_access.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"

namespace {

struct Probe {
    t_object ob;
};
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

t_object *makeProbe(t_class *&cls, const char *name, bool window) {
    if (!cls) {
        cls = class_new(name, nullptr, nullptr, int32_t(sizeof(Probe)), nullptr, 0);
        if (window) {
            class_addmethod(cls, reinterpret_cast<method>(probeVis), "vis", ATOMTYPE_CANT, 0);
            class_addmethod(cls, reinterpret_cast<method>(probeInvis), "invis", ATOMTYPE_CANT, 0);
        } else {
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
    object_method(view, gensym("getwind"), &answered);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(object_classname(answered), gensym("jwind")) << "the window object answers for the view";
    EXPECT_EQ(object_method(view, gensym("getassoc")), view);

    t_object *a = makeProbe(windowProbe, "pvtest_tempwindow", true), *b = makeProbe(windowProbe, "pvtest_tempwindow", true);
    object_method(view, gensym("addtempwindow"), a);
    object_method(view, gensym("addtempwindow"), b);
    heard.clear();
    object_method(view, gensym("processactive"), reinterpret_cast<void *>(0));
    EXPECT_EQ(heard, (std::vector<std::string>{"invis", "invis"}));
    object_method(view, gensym("removetempwindow"), a);
    heard.clear();
    object_method(view, gensym("processactive"), reinterpret_cast<void *>(1));
    EXPECT_EQ(heard, (std::vector<std::string>{"vis"}));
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
    object_method(view, gensym("dragenter"), nullptr, nullptr, nullptr);
    EXPECT_EQ(heard.size(), 1u) << "the owner has no \"dragenter\"";
    object_attr_setobj(view, gensym("owner"), nullptr);
    object_free(owner);
    object_free(a);
    object_free(b);
}

} // namespace
