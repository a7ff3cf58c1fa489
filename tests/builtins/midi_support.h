// Shared helpers of the MIDI tests: a loopback driver admitted to the port
// system once per test binary, whose ports each test makes and deletes, a
// recorder of what an object's outlets send, and the scheduler pass that
// delivers queued input.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "builtins/midi/loopback_driver.h"
#include "tessel/builtins/midi.h"
#include "tessel/kernel/dispatch.h"
#include "tessel/kernel/outlet.h"
#include "tessel/object/object.h"
#include "tessel/object/typed_call_family.h"
#include "tests/support/atom_makers.h"

namespace tessel::test {

// One message an outlet sent: its outlet number, selector and numbers.
struct Sent {
    int outlet;
    std::string selector;
    std::vector<double> values;
    bool operator==(const Sent &o) const { return outlet == o.outlet && selector == o.selector && values == o.values; }
};
std::ostream &operator<<(std::ostream &os, const Sent &s);

// Connects a recorder to every outlet of an object; everything sent lands
// in one list, in order.
class OutletRecorder {
public:
    explicit OutletRecorder(t_object *x);
    ~OutletRecorder();
    OutletRecorder(const OutletRecorder &) = delete;
    OutletRecorder &operator=(const OutletRecorder &) = delete;
    const std::vector<Sent> &sent() const { return *sent_; }
    void clear() { sent_->clear(); }
    // The integers sent out of one outlet, in order.
    std::vector<long> ints(int outlet) const;

private:
    t_object *target_;
    std::vector<t_object *> taps_;
    std::vector<Sent> *sent_;
};

class MidiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A port of the loopback driver.
    t_sysmidiport *addPort(const char *name, bool input, int32_t flags = SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
    // Removes the given ports as a deletion request does.
    void deletePort(t_sysmidiport *p, bool input);
    // Whether the tables hold only this fixture's ports.
    bool tablesAreOurs() const;
    // A box object made with its arguments, typed like a box's text.
    t_object *make(const char *classname, std::initializer_list<t_atom> args = {});
    // Queues bytes on an input port and runs a scheduler pass.
    void play(t_sysmidiport *port, std::initializer_list<int> bytes);
    void deliver();
    std::vector<t_atom_long> sentTo(t_sysmidiport *port) const;
    t_object *driver() const;

    std::vector<t_object *> made_;
};

// Makes every MIDI class the tests use (the built-in registration does
// the same at start-up).
void registerMidiClasses();

} // namespace tessel::test
