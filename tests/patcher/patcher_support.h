// What the patcher tests share: two box classes of their own (a box that is
// its own object, "ptest_ui", and an object for object boxes, "ptest_obj")
// that log what reaches them, and helpers that make patchers from JSON text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_text.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// Every message the test objects receive, as "name:selector args".
std::vector<std::string> &patcherLog();
void clearPatcherLog();

// Registers the test classes once.
void registerPatcherTestClasses();

// A dictionary from JSON text (the test fails on a parse error); the caller
// frees it.
t_dictionary *dictionaryFromJson(const std::string &json);

// A patcher made from a patcher dictionary given as JSON text (either
// {"patcher": {...}} or the inner dictionary), or an empty one.
t_object *patcherFromJson(const std::string &json);
t_object *emptyPatcher();
// The patcher written to its dictionary form, as JSON text.
std::string writtenJson(t_object *patcher);

// A box dictionary entry {"box": {...}} of the patcher form, as JSON text.
std::string boxJson(const std::string &id, const std::string &cls, double x, double y,
                    const std::string &extra = "");
std::string objectBoxJson(const std::string &id, const std::string &text, double x, double y);
std::string cordJson(const std::string &from, int outlet, const std::string &to, int inlet);
// A patcher dictionary {"patcher": {"boxes": [...], "lines": [...]}}.
std::string patcherJson(const std::vector<std::string> &boxes, const std::vector<std::string> &lines);

class PatcherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Patchers made through these are freed after the test.
    t_object *make(const std::string &json);
    t_object *makeEmpty();
    std::vector<t_object *> made_;
};

} // namespace tessel::test

namespace tessel::test {

// A stand-in for the view class ("patcherview"), registered by the tests
// that need views: it joins its patcher's view list, logs the
// notifications it gets ("view:boxnotify free obj-1") and carries the
// attributes the accessors read.
void registerTestViewClass();
// A view of the patcher through "makeview"; freed with the patcher's list.
t_object *makeTestView(t_object *patcher);
void freeTestView(t_object *view);
// The stand-in views alive now, oldest first.
std::vector<t_object *> testViews();

} // namespace tessel::test

namespace tessel::test {

// A window of a stand-in window class ("jwind" with "iterate", and the
// attribute "patcher"), open while the record lives, walked in the order
// the windows were opened.
class TestWindow {
public:
    explicit TestWindow(t_object *patcher);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;
    t_object *object() const { return window_; }

private:
    t_object *window_;
};

} // namespace tessel::test
