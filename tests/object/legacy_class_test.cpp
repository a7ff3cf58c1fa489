#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "object/class_build.h"
#include "object/class_record.h"
#include "support/console_capture.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/legacy_shims.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/kernel/thread.h"
#include "tessel/object/class.h"
#include "tessel/object/class_extras.h"
#include "tessel/object/legacy_class.h"
#include "tessel/object/object.h"

using tessel::test::ConsoleCapture;

namespace {

struct Older {
    t_object ob;
    t_atom_long value;
};

std::vector<std::string> told;
t_messlist *olderHandle = nullptr;

void *olderNew(t_atom_long n) {
    auto *x = static_cast<Older *>(object_alloc(reinterpret_cast<t_class *>(olderHandle[0].m_sym)));
    if (x) x->value = n;
    return x;
}
void olderFree(Older *) { told.push_back("free"); }
void *olderInt(Older *x, t_atom_long n) {
    told.push_back("int " + std::to_string(n) + " after " + std::to_string(x->value));
    return nullptr;
}
void *olderIn1(Older *, t_atom_long n) {
    told.push_back("in1 " + std::to_string(n));
    return nullptr;
}
void *olderGreet(Older *, t_symbol *s, t_atom_long ac, t_atom *) {
    told.push_back(std::string(s->s_name) + " " + std::to_string(ac));
    return nullptr;
}

// What a plug-in loader does around a plug-in's entry point.
struct LoaderScope {
    t_messlist entry{};
    LoaderScope(const char *classname, t_pathid path, const char *file) {
        entry.m_sym = gensym(classname);
        class_build_begin(&entry, gensym(classname), path, gensym(file));
    }
    void finish(const char *file, const char *classname) {
        class_build_addfilealias(file, classname);
        class_build_end(nullptr);
    }
};

void declareOlder() {
    static bool done = [] {
        LoaderScope loader("legacy_test_bar", -2, "legacy_test_foo.tse64");
        setup(&olderHandle, reinterpret_cast<method>(olderNew), reinterpret_cast<method>(olderFree),
              int32_t(sizeof(Older)), nullptr, ATOMTYPE_DEFLONG, 0);
        addint(reinterpret_cast<method>(olderInt));
        addmess(reinterpret_cast<method>(olderGreet), "greet", ATOMTYPE_GIMME, 0);
        addinx(reinterpret_cast<method>(olderIn1), 1);
        loader.finish("legacy_test_foo.tse64", "legacy_test_bar");
        return true;
    }();
    (void)done;
}

} // namespace

TEST(LegacyClass, APluginClassIsBuiltWithItsFileAndAliases) {
    declareOlder();
    ASSERT_NE(olderHandle, nullptr);
    auto *c = reinterpret_cast<t_class *>(olderHandle[0].m_sym);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("legacy_test_bar")), c);
    t_class *aliasCopy = class_getifloaded(gensym("box"), gensym("legacy_test_foo"));
    ASSERT_NE(aliasCopy, nullptr);
    EXPECT_NE(aliasCopy, c);
    EXPECT_TRUE(aliasCopy->flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(aliasCopy->messages, c->messages);
    EXPECT_EQ(c->flags & (CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES), uint32_t(CLASS_FLAG_BOX | CLASS_FLAG_NOATTRIBUTES));
    EXPECT_EQ(class_getpath(c), -2);
    EXPECT_EQ(c->file_name, gensym("legacy_test_bar")); // setup names the file after the class
    // An older class: no 'obex' marker, and its first message comes first.
    EXPECT_EQ(c->messages[0].m_type[0], 0);
    EXPECT_EQ(c->messages[1].m_sym, gensym("int"));
    EXPECT_NE(class_messlist_lookup(c, gensym("sendbox")), nullptr);
    EXPECT_EQ(c->constructor->m_type[0], ATOMTYPE_DEFLONG);
    EXPECT_EQ(c->constructor->m_type[1], 0);
}

TEST(LegacyClass, InstancesAreMadeByNameAndAnswerTheirMessages) {
    declareOlder();
    t_atom five;
    atom_setlong(&five, 5);
    told.clear();
    auto *x = static_cast<Older *>(object_new_typed(gensym("box"), gensym("legacy_test_foo"), 1, &five));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->value, 5);
    t_atom seven;
    atom_setlong(&seven, 7);
    typedmess(&x->ob, gensym("int"), 1, &seven);
    typedmess(&x->ob, gensym("in1"), 1, &seven);
    typedmess(&x->ob, gensym("greet"), 1, &seven);
    object_method(x, gensym("int"), 8);
    freeobject(&x->ob);
    EXPECT_EQ(told, (std::vector<std::string>{"int 7 after 5", "in1 7", "greet 1", "int 8 after 5", "free"}));
}

// newobject with no class, while the entry point still declares: an
// instance of the class being declared, which then answers every message
// the declaration goes on to add.
TEST(LegacyClass, NewobjectWithoutAClassMakesOneOfTheClassBeingDeclared) {
    t_messlist *handle = nullptr;
    LoaderScope loader("legacy_test_early", -2, "legacy_test_early.tse64");
    setup(&handle, reinterpret_cast<method>(olderNew), reinterpret_cast<method>(olderFree), int32_t(sizeof(Older)),
          nullptr, 0);
    addint(reinterpret_cast<method>(olderInt));
    auto *x = static_cast<Older *>(newobject(nullptr));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("legacy_test_early"));
    addmess(reinterpret_cast<method>(olderGreet), "greet", ATOMTYPE_GIMME, 0);
    loader.finish("legacy_test_early.tse64", "legacy_test_early");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(tessel::object::classOf(&x->ob), reinterpret_cast<t_class *>(handle[0].m_sym));
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("legacy_test_early")), tessel::object::classOf(&x->ob));
    told.clear();
    t_atom seven;
    atom_setlong(&seven, 7);
    typedmess(&x->ob, gensym("int"), 1, &seven);
    typedmess(&x->ob, gensym("greet"), 1, &seven);
    freeobject(&x->ob);
    EXPECT_EQ(told, (std::vector<std::string>{"int 7 after 0", "greet 1", "free"}));
    auto *y = static_cast<Older *>(newobject(handle));
    ASSERT_NE(y, nullptr);
    freeobject(&y->ob);
    EXPECT_EQ(newobject(nullptr), nullptr); // nothing is being declared now
}

// Class names that the name table maps to the plug-in file being loaded
// become aliases of its class, unless a box class of that name exists.
TEST(LegacyClass, NamesMappedToThePluginFileBecomeAliasesOfItsClass) {
    t_messlist *handle = nullptr;
    nametab_add(gensym("legacy_test_mapped"), gensym("legacy_test_pack"), gensym(""));
    nametab_add(gensym("legacy_test_bar"), gensym("legacy_test_pack"), gensym(""));
    declareOlder();
    t_class *existing = class_getifloaded(gensym("box"), gensym("legacy_test_bar"));
    LoaderScope loader("legacy_test_packed", -2, "legacy_test_pack.tse64");
    setup(&handle, reinterpret_cast<method>(olderNew), nullptr, int32_t(sizeof(Older)), nullptr, 0);
    nametab_applyaliases(gensym("legacy_test_pack.tse64"));
    nametab_applyaliases(nullptr);
    loader.finish("legacy_test_pack.tse64", "legacy_test_packed");
    ASSERT_NE(handle, nullptr);
    auto *c = reinterpret_cast<t_class *>(handle[0].m_sym);
    t_class *mapped = class_getifloaded(gensym("box"), gensym("legacy_test_mapped"));
    ASSERT_NE(mapped, nullptr);
    EXPECT_TRUE(mapped->flags & CLASS_FLAG_ALIAS);
    EXPECT_EQ(mapped->messages, c->messages);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("legacy_test_bar")), existing);
}

TEST(LegacyClass, DeclarationErrorsAreReportedAndNothingIsBuilt) {
    ConsoleCapture console;
    t_messlist *handle = nullptr;
    setup(&handle, reinterpret_cast<method>(olderNew), nullptr, int32_t(sizeof(Older)), nullptr, 0);
    EXPECT_TRUE(console.contains("extern class install: no newmess defined"));

    LoaderScope ui("legacy_test_ui", -2, "legacy_test_ui.tse64");
    setup(&handle, reinterpret_cast<method>(olderNew), nullptr, int32_t(sizeof(Older)),
          reinterpret_cast<method>(olderNew), 0);
    addint(reinterpret_cast<method>(olderInt));
    ui.finish("legacy_test_ui.tse64", "legacy_test_ui");
    EXPECT_TRUE(console.contains("legacy_test_ui: old user interface objects not supported"));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("legacy_test_ui")), nullptr);
    EXPECT_EQ(tessel::object::pendingClass(), nullptr);
}

TEST(LegacyClass, InletNumbersOutOfRangeAreTakenAsOne) {
    ConsoleCapture console;
    t_messlist *handle = nullptr;
    LoaderScope loader("legacy_test_inlets", -2, "legacy_test_inlets.tse64");
    setup(&handle, reinterpret_cast<method>(olderNew), nullptr, int32_t(sizeof(Older)), nullptr, 0);
    addinx(reinterpret_cast<method>(olderIn1), 10);
    addftx(reinterpret_cast<method>(olderIn1), 9);
    loader.finish("legacy_test_inlets.tse64", "legacy_test_inlets");
    EXPECT_TRUE(console.contains("inlet method out of range"));
    auto *c = reinterpret_cast<t_class *>(handle[0].m_sym);
    EXPECT_NE(class_messlist_lookup(c, gensym("in1")), nullptr);
    t_messlist *ft9 = class_messlist_lookup(c, gensym("ft9"));
    ASSERT_NE(ft9, nullptr);
    EXPECT_EQ(ft9->m_type[0], ATOMTYPE_FLOAT);
}

TEST(LegacyClass, ElevenMessagesGrowTheRoomOnce) {
    class_build_begin(nullptr, nullptr, 0, nullptr);
    class_build_setup(gensym("legacy_test_builtin"), nullptr, int32_t(sizeof(t_object)), 1);
    for (int i = 0; i < 11; ++i)
        class_build_addmess(reinterpret_cast<method>(olderInt), gensym(("m" + std::to_string(i)).c_str()),
                            ATOMTYPE_LONG, ATOMTYPE_FLOAT, 0);
    t_classbuild *r = tessel::object::pendingClass();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->capacity, 20);
    EXPECT_EQ(r->used, 11);
    t_messlist *handle = nullptr;
    EXPECT_EQ(class_build_end(&handle), nullptr);
    ASSERT_NE(handle, nullptr);
    auto *c = reinterpret_cast<t_class *>(handle[0].m_sym);
    EXPECT_EQ(c->header_only, 1);
    EXPECT_EQ(c->message_count, 13);
    EXPECT_EQ(c->messages[11].m_sym, gensym("m10"));
    EXPECT_EQ(c->messages[11].m_type[1], ATOMTYPE_FLOAT);
    EXPECT_EQ(c->messages[12].m_sym, nullptr);
    // A built-in class the object maker does not answer is internal.
    EXPECT_EQ(class_getifloaded(gensym("nobox"), gensym("legacy_test_builtin")), c);
    EXPECT_FALSE(c->flags & CLASS_FLAG_BOX);
    EXPECT_EQ(class_messlist_lookup(c, gensym("sendbox")), nullptr);
}

TEST(LegacyClass, ANewStylePluginClassTakesItsFileAndGetsOneSendbox) {
    LoaderScope loader("legacy_test_newstyle", -5, "legacy_test_newstyle.tse64");
    t_class *c = class_new("legacy_test_newstyle", nullptr, nullptr, int32_t(sizeof(t_object)), nullptr, 0);
    class_register(gensym("box"), c);
    alias("legacy_test_newstyle_alias");
    loader.finish("legacy_test_newstyle.tse64", "legacy_test_newstyle");
    EXPECT_EQ(c->file_name, gensym("legacy_test_newstyle"));
    EXPECT_EQ(class_getpath(c), -5);
    int sendboxes = 0;
    for (t_messlist *e = c->messages + 1; e->m_sym; ++e) sendboxes += e->m_sym == gensym("sendbox");
    EXPECT_EQ(sendboxes, 1);
    t_class *a = class_getifloaded(gensym("box"), gensym("legacy_test_newstyle_alias"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->flags & CLASS_FLAG_ALIAS);
}

TEST(LegacyClass, OlderMemoryCalls) {
    EXPECT_EQ(getbytes(0), nullptr);
    char *b = getbytes(24);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sysmem_ptrsize(b), 24u);
    freebytes(b, 24);
    EXPECT_NE(quittask_install(nullptr, nullptr), nullptr);
    quittask_remove(nullptr);
}
