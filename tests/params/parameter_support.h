// What the parameter tests share: their dial, patchers made from JSON text
// and freed with the test, and short ways to read a parameter's settings.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dial_support.h"
#include "tessel/kernel/types.h"

namespace tessel::test {

// The patcher JSON text of the boxes given.
std::string patcherOf(const std::vector<std::string> &boxes);

class ParameterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    t_object *make(const std::string &json);
    // The same with a step between the making and the load's parameter
    // registration (a host's objects put into the patcher first).
    t_object *make(const std::string &json, const std::function<void(t_object *)> &beforeLoad);
    // A patcher holding one enabled dial with the settings given as JSON
    // members of its saved "valueof" attribute-attributes; the dial.
    t_object *dialWith(const std::string &settings = "", const std::string &extra = "");
    t_object *box(t_object *patcher, const char *id);
    // The patcher written to its dictionary and read back as a new one.
    t_object *savedAndReloaded(t_object *patcher);
    std::string writtenJson(t_object *patcher);
    // Runs the main thread's queue (registrations run from it).
    void settle();
    // A setting through the box's "valueof" attribute-attributes.
    void set(t_object *dial, const char *setting, const std::string &atoms);
    std::string get(t_object *dial, const char *setting);
    // The parameter object of a box.
    t_object *param(t_object *dial);
    std::vector<t_object *> made_;
};

// Atoms written as text: numbers become longs or floats, the rest symbols.
std::vector<t_atom> atomsOf(const std::string &text);
std::string textOf(t_atom_long ac, const t_atom *av);

} // namespace tessel::test
