// What the editing tests share: patchers made from JSON text and freed with
// the test, a stand-in view in the patcher's view list that logs the
// transaction and dirty notifications a view hears, and short ways to send
// the controller its typed messages and its direct calls.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::test {

// An object box {"box": {...}} of the patcher form with the text.
std::string objectBox(const std::string &id, const std::string &text, double x, double y);
// A cord {"patchline": {...}} from the source's outlet to the destination's inlet.
std::string cordBetween(const std::string &from, int outlet, const std::string &to, int inlet);
// {"patcher": {"boxes": [...], "lines": [...]}}.
std::string patcherWith(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {});

// A dictionary from JSON text (null on a parse error); the caller frees it.
t_dictionary *dictionaryOf(const std::string &json);
// Atoms written as text: numbers become longs or floats, the rest symbols.
std::vector<t_atom> atomsOf(const std::string &text);

// The patcher's number of cords.
int cordCount(t_object *patcher);
// An attribute's value as numbers (empty when it cannot be read).
std::vector<double> numbersOf(t_object *x, const char *attr);

// The exit code of a fresh process's checks, one bit per failed check: an
// exit code keeps only 8 bits, so the bits are said on standard error (which
// a death test shows when the code is not 0) and the code is 1.
int exitCodeOfChecks(int failed);

class EditingTest : public ::testing::Test {
protected:
    void TearDown() override;
    // A patcher from its JSON text (the test fails on a parse error).
    t_object *make(const std::string &json);
    t_object *makeEmpty() { return make(patcherWith({})); }
    // A patcher made elsewhere, freed with the test's.
    void adopt(t_object *patcher) { made_.push_back(patcher); }
    t_object *controllerOf(t_object *patcher);
    t_object *box(t_object *patcher, const char *id);
    // The typed message to the controller with the atoms.
    void send(t_object *patcher, const char *selector, std::vector<t_atom> atoms);
    // The atoms message's answer, as a direct call of its handler.
    t_max_err call(t_object *patcher, const char *selector, std::vector<t_atom> atoms);
    // The answer of a direct query ("canundo", "topserialnumber").
    t_atom_long ask(t_object *patcher, const char *selector);
    std::string askText(t_object *patcher, const char *selector);
    void undo(t_object *patcher);
    void redo(t_object *patcher);
    // A stand-in view of the patcher; what it hears goes to heard().
    t_object *watch(t_object *patcher);
    // A stand-in of the view an edit is made in, made the controller's
    // view: the attributes "selectedboxes", "selectedlines",
    // "presentation", "locked", "gridsnap" and "visiblecanvasrect" (x, y,
    // width, height; 0 0 400 400 at first), "pointer", the canvas point the
    // mouse stands on, and "editedbox", the box it was last asked to open
    // for typing.
    t_object *editView(t_object *patcher);
    std::vector<std::string> &heard();
    int heardCount(const std::string &what);

private:
    std::vector<t_object *> made_, views_;
};

} // namespace tessel::test
