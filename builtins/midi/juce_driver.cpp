// The built-in MIDI driver over the toolkit's MIDI devices (the ALSA
// sequencer on this system), admitted under the default driver's name when
// no driver plug-in is found. Set-up makes one port per device; opening the
// ports opens the devices of enabled ports; input arrives on the toolkit's
// MIDI thread and goes straight into the port system's ring.
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <mutex>
#include <vector>

#include "builtins/midi/port_system.h"
#include "object/liveness.h"
#include "tessel/kernel/symbol.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::midi {

namespace {

struct Device {
    juce::MidiDeviceInfo info;
    bool isInput = false;
    t_sysmidiport *port = nullptr;
    std::unique_ptr<juce::MidiInput> input;
    std::unique_ptr<juce::MidiOutput> output;
};

class InputCallback : public juce::MidiInputCallback {
public:
    explicit InputCallback(std::vector<std::unique_ptr<Device>> &devices) : devices_(devices) {}
    void handleIncomingMidiMessage(juce::MidiInput *source, const juce::MidiMessage &m) override {
        for (auto &d : devices_)
            if (d->input.get() == source && d->port) {
                // The toolkit's time stamps run on another clock: the packet
                // is delivered at the scheduler's current time.
                sysmidi_enqbigpacket(d->port, m.getRawData(), 0.0, m.getRawDataSize(), 1);
                return;
            }
    }

private:
    std::vector<std::unique_ptr<Device>> &devices_;
};

struct DriverState {
    std::vector<std::unique_ptr<Device>> devices;
    InputCallback callback{devices};
    std::mutex outputLock; // sends come from any thread
};

struct JuceDriver {
    t_mididriver d;
    DriverState *state;
};

t_class *driverClass = nullptr;
bool saidNoPorts = false;

JuceDriver *asJuceDriver(t_object *o) {
    if (!o || !object::isLiveObject(o) || object_class(o) != driverClass) return nullptr;
    return reinterpret_cast<JuceDriver *>(o);
}

void sendToDevice(t_object *driver, t_sysmidiport *port, int32_t kind, t_atom_long b1, t_atom_long b2,
                  t_atom_long b3) {
    JuceDriver *x = asJuceDriver(driver);
    auto *d = port ? static_cast<Device *>(port->data1) : nullptr;
    if (!x || !d || kind < 1 || kind > 3) return;
    const uint8_t bytes[3] = {uint8_t(b1), uint8_t(b2), uint8_t(b3)};
    std::lock_guard<std::mutex> g(x->state->outputLock);
    if (d->output) d->output->sendMessageNow(juce::MidiMessage(bytes, kind));
}

void *driverNew() {
    auto *x = static_cast<JuceDriver *>(object_alloc(driverClass));
    if (!x) return nullptr;
    x->d.d_name = gensym(SYSMIDI_DEFAULT_DRIVER);
    x->d.d_send = sendToDevice;
    x->state = new DriverState;
    return x;
}

void driverFree(JuceDriver *x) {
    delete x->state;
    x->state = nullptr;
}

void *driverInfo(JuceDriver *x) {
    x->d.d_usable = 1;
    return nullptr;
}

void addDevices(JuceDriver *x, const juce::Array<juce::MidiDeviceInfo> &infos, bool isInput) {
    int32_t refnum = 0;
    for (const juce::MidiDeviceInfo &info : infos) {
        auto d = std::make_unique<Device>();
        d->info = info;
        d->isInput = isInput;
        d->port = sysmidi_createport(sysmidi_uniqueid(), refnum++, gensym(info.name.toRawUTF8()), &x->d.d_ob,
                                     isInput ? 1 : 0, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
        if (d->port) d->port->data1 = d.get();
        x->state->devices.push_back(std::move(d));
    }
}

// The toolkit's devices come from the ALSA sequencer; without its device
// the toolkit would only fail, loudly, on every query.
constexpr const char *kSequencerDevice = "/dev/snd/seq";

void *driverSetup(JuceDriver *x, t_sysmidi *) {
    bool sequencer = juce::File(kSequencerDevice).exists();
    if (sequencer) {
        addDevices(x, juce::MidiInput::getAvailableDevices(), true);
        addDevices(x, juce::MidiOutput::getAvailableDevices(), false);
    }
    if (x->state->devices.empty() && !saidNoPorts) {
        saidNoPorts = true;
        post(sequencer ? "%s: no MIDI devices" : "%s: no ALSA sequencer: no MIDI devices", SYSMIDI_DEFAULT_DRIVER);
    }
    return nullptr;
}

void openDevice(JuceDriver *x, Device &d) {
    if (!d.port || !d.port->enabled) return;
    if (d.isInput && !d.input) {
        d.input = juce::MidiInput::openDevice(d.info.identifier, &x->state->callback);
        if (d.input) d.input->start();
    } else if (!d.isInput) {
        std::lock_guard<std::mutex> g(x->state->outputLock);
        if (!d.output) d.output = juce::MidiOutput::openDevice(d.info.identifier);
    }
}

void closeDevice(JuceDriver *x, Device &d) {
    if (d.input) {
        d.input->stop();
        d.input.reset();
    }
    std::lock_guard<std::mutex> g(x->state->outputLock);
    d.output.reset();
}

void *driverOpenPorts(JuceDriver *x) {
    for (auto &d : x->state->devices) openDevice(x, *d);
    return nullptr;
}

// A port switched off closes its device; switched on, it opens it again
// once the ports are open.
void *driverPortEnable(JuceDriver *x, t_sysmidiport *port, void *) {
    auto *d = port ? static_cast<Device *>(port->data1) : nullptr;
    if (!d) return nullptr;
    t_sysmidi *sm = portSystem();
    if (!port->enabled) closeDevice(x, *d);
    else if (sm && sm->portsOpened) openDevice(x, *d);
    return nullptr;
}

void *driverStop(JuceDriver *x) {
    for (auto &d : x->state->devices) closeDevice(x, *d);
    return nullptr;
}

// The port system writes every port's lines itself; the system's devices
// keep no setting of their own to add.
void *driverSavePrefs(JuceDriver *, t_symbol *, t_binbuf *) { return nullptr; }

void *driverSetupDialog(JuceDriver *) {
    post("%s: the system's MIDI devices have no settings of their own", SYSMIDI_DEFAULT_DRIVER);
    return nullptr;
}

} // namespace

void juceDriverInitClass() {
    if (driverClass) return;
    using M = method;
    t_class *c = class_new(SYSMIDI_DEFAULT_DRIVER, M(driverNew), M(driverFree), int32_t(sizeof(JuceDriver)), nullptr,
                           0);
    class_addmethod(c, M(driverInfo), "mididriverinfo", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(driverSetup), "setup", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(driverOpenPorts), "openports", 0);
    class_addmethod(c, M(driverPortEnable), "portenable", ATOMTYPE_CANT, 0);
    class_addmethod(c, M(driverStop), "stop", 0);
    class_addmethod(c, M(driverSetupDialog), "setupdialog", 0);
    class_addmethod(c, M(driverSavePrefs), "saveprefs", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    driverClass = c;
}

} // namespace tessel::midi
