// What the built-in object tests share: a probe box class ("bprobe") that
// logs every message reaching its inlets and sends messages from its
// outlets, and a rig that makes the box under test from its text in a real
// patcher, with a source probe patched to each of its inlets and a sink
// probe patched from each of its outlets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessel/kernel/types.h"

namespace tessel::test {

// Every message the probes received, in order, as "<probe><inlet>: <selector>
// <atoms>" ("sink1: int 5", "sink0: list 1 2.5"). Floats always show a
// decimal point or an exponent, so 7.0 and 7 read differently.
std::vector<std::string> &probeLog();
std::string atomsText(t_atom_long argc, const t_atom *argv);

// Sends a message (its text: "int 5", "bang", "foo 1 2") out of a probe's
// outlet.
void probeSend(t_object *probe, int outlet, const std::string &message);
// Sends a message by name to an object, as a cord from elsewhere would.
void sendTo(t_object *x, const std::string &message);

class BuiltinRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A box made from its text in the rig's patcher; null when its object
    // was not made (the patcher keeps a placeholder then).
    t_object *box(const std::string &text);
    // The object a box holds (the box itself when it holds none).
    static t_object *objectOf(t_object *box);
    // Deletes a box from the patcher, with its cords.
    void remove(t_object *box);
    // A cord made by the patcher.
    void connect(t_object *from, int outlet, t_object *to, int inlet);
    // The box under test (its text) with a source probe "src" patched to
    // each of its inlets and a sink probe "sink" patched from each of its
    // outlets; false when the box was not made.
    bool rig(const std::string &text);
    // Sends from the source probe into inlet i of the box under test.
    void in(int inlet, const std::string &message);
    // The sink's log since the last call, without the probe's name
    // ("1: int 5").
    std::vector<std::string> out();

    t_object *patcher = nullptr;
    t_object *tested = nullptr; // the box under test
    t_object *source = nullptr, *sink = nullptr;
};

using Lines = std::vector<std::string>;

// A table form of rig tests: a box text and the messages sent into its
// inlets, each with what its outlets send in answer ("<outlet>: <message>",
// in the order sent).
struct Exchange {
    int inlet;
    const char *message;
    Lines expected;
};

struct RigCase {
    const char *box;
    std::vector<Exchange> exchanges;
};

class RigTable : public BuiltinRig, public ::testing::WithParamInterface<RigCase> {
protected:
    // Makes the case's box and checks each exchange in turn.
    void runCase();
};

} // namespace tessel::test
