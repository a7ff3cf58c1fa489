// What the box tests share: box classes of their own declared with chosen
// flag words (each logs the messages it takes), patchers made from JSON
// text, and a fixture that frees what a test made.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessel/box/jbox.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// The test box classes: "btest_plain" (flags 0), "btest_colour" (the
// colour attribute and message), "btest_quiet" (JBOX_IGNORECLICK),
// "btest_oksize" (its "oksize" answers 0), "btest_min" (patching_size's
// min raised to 40 40), "btest_text" (a text field box with text storage),
// "btest_ins" with three inlets and two outlets, and "btest_menu", whose
// "locked_contextmenu" gives "alpha", "---", "beta" and logs
// "id:menu choice", "btest_value" with a saved "level" (default 0) and a
// "valueof" whose "parameter_longname" is saved. Each box keeps the
// box part and its inlets and outlets.
void registerBoxTestClasses();

// Messages that reached "btest_*" boxes' "int" as "id:int n", and the
// patcher notifications seen by the test view class.
std::vector<std::string> &boxLog();

t_dictionary *boxDictionaryFromJson(const std::string &json);
std::string boxTestJson(t_dictionary *d);

class BoxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A patcher from JSON text ({"patcher": {...}}, or the inner form);
    // freed after the test.
    t_object *patcher(const std::string &json = "{}");
    // A box made in the patcher from its box dictionary (the inner form).
    t_object *box(t_object *p, const std::string &boxJson);
    std::vector<t_object *> patchers_;
};

// The box notifications ("view:name id") a view of the patcher saw while
// the function ran.
std::vector<std::string> notificationsDuring(t_object *patcher, const std::function<void()> &f);

// The patcher's boxes, back to front.
std::vector<t_object *> boxesBackToFront(t_object *patcher);
// The patcher written as JSON text.
std::string patcherText(t_object *patcher);

} // namespace tessel::test
