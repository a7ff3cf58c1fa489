// Help and reference requests for classes, posting a dictionary, and the
// small object queries of the patcher layer.
#include <gtest/gtest.h>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/files/nametable.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/dictionary.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/jpatcher.h"

using namespace tessel::test;

// The count of captured texts is checked after the reference page request, so it also proves that
// this request posted nothing of its own.
TEST(ClassHelp, AHelpRequestSaysThereIsNoHelpFile) {
    ConsoleCapture console;
    classname_openhelp("print");
    EXPECT_TRUE(console.contains("no help file found for print"));
    classname_openrefpage("print"); // resolves the page name, shows nothing
    EXPECT_EQ(console.texts().size(), 1u);
    // With a first symbol the part after its dot becomes a prefix and the j of jpatcher goes,
    // giving kyt_patcher. With a null symbol the class name is returned unchanged.
    EXPECT_STREQ(classname_refpagefilename(gensym("dsp.kyt"), "jpatcher"), "kyt_patcher");
    EXPECT_STREQ(classname_refpagefilename(nullptr, "metro"), "metro");
    classname_openquery("a b%c"); // no browser class: nothing happens
}

TEST(ClassHelp, AHelpRequestNamesTheClassAliasFirst) {
    // The entries go into a name table shared by the whole process, so the names are chosen to be
    // unique to this test.
    nametab_add(gensym("classhelp_aliased"), gensym("classhelp_file"), gensym("classhelp alias"));
    nametab_add(gensym("classhelp_plain"), gensym("classhelp_plainfile"), nullptr);
    struct Case {
        const char *classname;
        const char *named;
    } const cases[] = {
        {"classhelp_aliased", "classhelp alias"},
        {"classhelp_plain", "classhelp_plainfile"}, // no alias given: the file name stands for it
        {"classhelp_unknown", "classhelp_unknown"},
    };
    for (const Case &c : cases) {
        ConsoleCapture console;
        classname_openhelp(c.classname);
        EXPECT_TRUE(console.contains(std::string("no help file found for ") + c.named)) << c.classname;
    }
}

// The value ends in a percent sign followed by a quote. If the text were used as a format string,
// that pair would be read as a conversion and the output would be damaged.
TEST(ClassHelp, PostingADictionaryKeepsPercentSigns) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("done"), gensym("100%"));
    ConsoleCapture console;
    postdictionary(d);
    ASSERT_EQ(console.texts().size(), 1u);
    EXPECT_NE(console.texts()[0].find("\"done\" : \"100%\""), std::string::npos);
    object_free(d);
}

TEST(ClassHelp, ObjectQueries) {
    // This test doesn't use the patcher fixture, so it has to register the test box classes before
    // it builds the patcher, and it frees the patcher itself at the end.
    registerPatcherTestClasses();
    t_object *p = patcherFromJson(patcherJson({objectBoxJson("obj-1", "ptest_obj A", 0, 0)}, {}));
    t_object *box = jpatcher_getboxbyid(p, gensym("obj-1"));
    EXPECT_EQ(object_understands(box, gensym("int")), 1);
    EXPECT_EQ(object_understands(box, gensym("nothing")), 0);
    ConsoleCapture console;
    EXPECT_EQ(object_understands(nullptr, gensym("int")), 0);
    EXPECT_TRUE(console.contains("method understands called on invalid object"));
    t_atom a;
    atom_setobj(&a, p);
    EXPECT_EQ(atom_getobj_ifclass(&a, gensym("jpatcher")), p);
    EXPECT_EQ(atom_getobj_ifclass(&a, gensym("dictionary")), nullptr);
    // An atom that holds a number must be turned down by its type, before its value could be taken
    // for an object pointer.
    atom_setlong(&a, 3);
    EXPECT_EQ(atom_getobj_ifclass(&a, gensym("jpatcher")), nullptr);
    object_free(p);
}
