// The patcher layer's set-up: its numbered steps in their fixed order, and a
// second call that registers nothing and changes no symbol.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "patcher/patcher_setup.h"
#include "patcher/ui_symbols.h"
#include "projects/dependency_list.h"
#include "support/console_capture.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/patcher/dictionary_file.h"
#include "tessel/patcher/setup.h"

using tessel::patcher::setupSteps;
using tessel::patcher::ui;

// The class lookups below run without calling the set-up first, so it must have run before these
// tests start. The steps vector is zero-based while the numbers start at 1: steps[38] is step 39
// and steps[67] is step 68.
TEST(PatcherSetup, StepsAreNumberedInOrderWithTheSymbolsFirstAndTheJsonTypeLate) {
    auto steps = setupSteps();
    // ASSERT rather than EXPECT, because the fixed indexes below, up to 67, would read past the
    // end of a shorter list.
    ASSERT_GE(steps.size(), 70u);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].number, int(i) + 1);
    EXPECT_EQ(steps[1].run, &jpatcher_ui_symbols);
    EXPECT_EQ(steps[38].run, &tessel::projects::dependencylist_initclass) << "the dependency classes exist";
    EXPECT_EQ(steps[67].run, &jpatcher_registerjsonformat);
    EXPECT_NE(std::string(steps[5].what).find("\"jpatcher\""), std::string::npos);
    EXPECT_NE(std::string(steps[8].what).find("\"jpatchline\""), std::string::npos);
}

TEST(PatcherSetup, RegistersThePatcherCordAndBoxClassesInTheirNamespaces) {
    struct Case {
        const char *ns, *name;
    } const cases[] = {{"nobox", "jpatcher"}, {"nobox", "jpatcher_classfactory"}, {"nobox", "jpatchline"},
                       {"box", "newobj"},     {"box", "juibogus"},               {"nobox", "jed"}, {"box", "codebox"},
                       {"nobox", "dependencylist"}, {"nobox", "dependency"}};
    // The class name goes into the failure text, since every case fails at this same line.
    for (const Case &c : cases) EXPECT_NE(class_findbyname(gensym(c.ns), gensym(c.name)), nullptr) << c.name;
}

TEST(PatcherSetup, ASecondCallRegistersNothingAndKeepsEverySymbol) {
    t_class *before = class_findbyname(gensym("nobox"), gensym("jpatcher"));
    t_symbol *rgba = ui.rgba, *first = ui.object;
    // Without this check a symbol that was null both before and after the call would pass as kept.
    ASSERT_NE(rgba, nullptr);
    // Capturing starts just before the second call, so the texts come from that call alone.
    tessel::test::ConsoleCapture console;
    jpatcher_ui_init();
    EXPECT_THAT(console.texts(), ::testing::IsEmpty()) << "nothing registered twice";
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("jpatcher")), before);
    EXPECT_EQ(ui.rgba, rgba);
    EXPECT_EQ(ui.object, first);
    EXPECT_EQ(ui.varname_unset, gensym("varname_unset"));
}
