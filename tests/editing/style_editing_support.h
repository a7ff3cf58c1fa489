// What the editing suite's style tests share: patchers made from JSON text
// and freed after the test, factory styles added for a test's length, and
// colours read through the attribute interface.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::test {

// A dictionary from JSON text (the test fails on a parse error).
t_dictionary *styleDictionaryFromJson(const std::string &json);
// Four numbers of an attribute, or {-1, -1, -1, -1} when it gives none.
std::array<double, 4> styledColourOf(t_object *x, const char *attr);
// A style dictionary with one "default" value per attribute.
std::string defaultsStyleJson(const std::string &name, const std::string &defaults, const std::string &parent = "");
std::string styledBoxJson(const std::string &id, const std::string &cls, double y, const std::string &extra = "");

class StyleEditingTest : public ::testing::Test {
protected:
    void TearDown() override;
    // A patcher from {"patcher": {...}} text.
    t_object *patcher(const std::string &json);
    // {"patcher": {"styles": [...], "boxes": [...]}} of the given parts.
    t_object *patcher(const std::vector<std::string> &boxes, const std::vector<std::string> &styles = {},
                      const std::string &keys = "");
    t_object *box(t_object *patcher, const char *id);
    // Stored in the factory (or the library) table until the test ends.
    void addFactoryStyle(const std::string &json);
    void addLibraryStyle(const std::string &json);

private:
    std::vector<t_object *> patchers_;
    std::vector<t_symbol *> factory_, library_;
};

} // namespace tessel::test
