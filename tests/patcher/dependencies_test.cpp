// Explicit dependencies: entries are unique by name and type, come back
// from the patcher dictionary in order, and are listed by "dependency dump".
#include <gtest/gtest.h>

#include <string>

#include "patcher_support.h"
#include "support/console_capture.h"
#include "tessel/files/fileformat.h"
#include "tessel/kernel/atom.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/object.h"
#include "tessel/patcher/dependencies.h"

using namespace tessel::test;

namespace {

t_fourcc code(const char *s) {
    t_fourcc c = 0;
    fourcc_fromsymbol(gensym(s), &c);
    return c;
}

class Dependencies : public PatcherTest {};

} // namespace

TEST_F(Dependencies, EntriesAreUniqueAndAnUntypedOneMatchesEveryType) {
    t_object *p = makeEmpty();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), KERNEL_ERR_NONE);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("WAVE")), -1);
    EXPECT_EQ(jpatcher_adddependency(p, gensym("loop.wav"), code("AIFF")), KERNEL_ERR_NONE) << "another type";
    EXPECT_EQ(jpatcher_adddependency(p, gensym("any"), 0), KERNEL_ERR_NONE);
    struct Case {
        const char *name, *type;
        t_atom_long found;
    } cases[] = {{"loop.wav", "WAVE", 1}, {"loop.wav", "TEXT", 0}, {"any", "TEXT", 1}, {"none", "WAVE", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(jpatcher_dependency_find(p, gensym(c.name), code(c.type)), c.found) << c.name << " " << c.type;
}

TEST_F(Dependencies, TheEntriesComeBackFromThePatcherDictionaryAndAreDumped) {
    const std::string json = "{\"patcher\": {\"boxes\": [], \"lines\": [], \"dependencies\": ["
                             "{\"name\": \"loop.wav\", \"type\": \"WAVE\"}, {\"name\": \"sounds\", \"type\": \"fold\"}]}}";
    t_object *p = make(json);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(jpatcher_dependency_find(p, gensym("sounds"), code("fold")), 1);
    std::string written = writtenJson(p);
    size_t at = written.find("\"dependencies\"");
    ASSERT_NE(at, std::string::npos) << written;
    EXPECT_LT(written.find("loop.wav", at), written.find("sounds", at)) << "in list order";
    EXPECT_EQ(writtenJson(make(written)), written);

    ConsoleCapture console;
    t_atom a;
    atom_setsym(&a, gensym("dump"));
    object_method_typed(p, gensym("dependency"), 1, &a, nullptr);
    EXPECT_TRUE(console.contains("patcher dependencies:"));
    EXPECT_TRUE(console.contains("  loop.wav (WAVE)"));
    EXPECT_TRUE(console.contains("  sounds (fold)"));
}
