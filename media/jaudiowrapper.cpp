// The audio device wrapper: a list of the toolkit's audio device types and,
// per wrapper, one device of one type, opened with all its channels at the
// stored rate and buffer size and started with a callback that hands each
// block to the owner's audio function unchanged, on the device's thread.
// Messages come from the owner one at a time; the owner's audio function is
// read atomically, as the device's thread reads it while the owner may
// change it.
#include <atomic>

#include "kernel/toolkit_text.h"
#include "media/audio_device_types.h"
#include "media/direct_words.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/audiowrapper.h"
#include "tessel/object/class.h"
#include "tessel/object/object.h"
#include "tessel/runtime/post.h"

namespace tessel::media {

namespace {

// Only the preferred answer to getdefaultsamplerate; it is not put into a wrapper's stored rate.
constexpr double kDefaultRate = 44100.0;

// Both classes are set by jaudiowrapper_initclass, and this one also marks that the set-up has
// run.
t_class *audioWrapperClass = nullptr;
t_class *typelistClass = nullptr;

// The two lists run in parallel: names[i] is the symbol of types[i]. Whatever changes types must
// call rebuildTypeNames afterwards, or the lookup in audioWrapperNew pairs a name with the wrong
// type.
struct DeviceTypes {
    std::unique_ptr<juce::AudioDeviceManager> manager; // asked once for its types, kept
    juce::OwnedArray<juce::AudioIODeviceType> types;
    t_symbol **names = nullptr;
};

DeviceTypes &deviceTypes() {
    static DeviceTypes *t = new DeviceTypes; // lives to the program's end
    return *t;
}

void rebuildTypeNames() {
    DeviceTypes &t = deviceTypes();
    // At least one slot is asked for, so an empty type list still gives a real block, holding one
    // null. The array is filled completely before it replaces the old one, and a failed allocation
    // keeps the old one.
    auto **names = reinterpret_cast<t_symbol **>(sysmem_newptrclear(uint64_t(std::max(1, t.types.size())) * sizeof(t_symbol *)));
    if (!names) return;
    for (int i = 0; i < t.types.size(); ++i) names[i] = gensym(t.types[i]->getTypeName().toRawUTF8());
    // The array handed out earlier stays valid for whoever holds it.
    t.names = names;
}

class WrapperCallback;

// The wrapper owns device and callback and deletes both in audioWrapperFree; type is borrowed from
// the shared list. The rate and buffer size live here and not in the device, so they outlast a
// createdevice and are applied at the next open.
struct t_jaudiowrapper {
    t_object ob;
    void *owner;
    juce::AudioIODeviceType *type;
    juce::AudioIODevice *device;
    t_jaudiowrapper_iofn iocallback; // read by the device's thread (atomic access)
    t_jaudiowrapper_hardwarefn hardwarecallback;
    WrapperCallback *callback;
    double samplerate;
    int32_t vectorsize;
    t_symbol *inputname;
    t_symbol *outputname;
};

// One object serves two sources: the device, which calls it with audio blocks between start and
// stop, and the device type, which calls it when its list of devices changes.
class WrapperCallback : public juce::AudioIODeviceCallback, public juce::AudioIODeviceType::Listener {
public:
    explicit WrapperCallback(t_jaudiowrapper *x) : x_(x) {}

    void audioDeviceIOCallbackWithContext(const float *const *ins, int numIns, float *const *outs, int numOuts,
                                          int frames, const juce::AudioIODeviceCallbackContext &) override {
        // The function is loaded once into a local, so the test and the call see the same value
        // even if the owner replaces it in between. The acquire pairs with the release in
        // deviceSetIoCallback: whatever the owner wrote before setting the function is visible
        // here.
        if (t_jaudiowrapper_iofn io = std::atomic_ref<t_jaudiowrapper_iofn>(x_->iocallback).load(std::memory_order_acquire))
            io(x_->owner, ins, numIns, outs, numOuts, frames);
    }
    void audioDeviceAboutToStart(juce::AudioIODevice *) override {}
    void audioDeviceStopped() override {}
    void audioDeviceListChanged() override {
        // The owner learns only that something changed; it has to ask for the names again to find
        // out what.
        if (x_->hardwarecallback) x_->hardwarecallback(x_->owner);
    }

private:
    t_jaudiowrapper *x_;
};

// Equal texts give the same symbol, which lets deviceCurrentIndex compare names by pointer.
t_symbol *deviceNameSymbol(const juce::String &s) { return gensym(s.toRawUTF8()); }

// A new block of one symbol per text; none for no texts.
t_symbol **deviceSymbols(const juce::StringArray &texts, t_atom_long *count) {
    *count = 0;
    if (texts.isEmpty()) return nullptr;
    auto **out = reinterpret_cast<t_symbol **>(sysmem_newptr(uint64_t(texts.size()) * sizeof(t_symbol *)));
    // The count is written only after the block is filled, so a failed allocation looks the same
    // to the caller as an empty list: null and 0. A block that is returned is not kept here and is
    // the caller's.
    if (!out) return nullptr;
    for (int i = 0; i < texts.size(); ++i) out[i] = deviceNameSymbol(texts[i]);
    *count = texts.size();
    return out;
}

// The toolkit takes the output name first, while the createdevice message carries the input first.
// The old pointer is overwritten, so a caller must have deleted the previous device.
void deviceMake(t_jaudiowrapper *x, const juce::String &output, const juce::String &input) {
    x->device = x->type->createDevice(output, input);
}

void deviceOpen(t_jaudiowrapper *x) {
    juce::AudioIODevice *d = x->device;
    // An open device is left as it is, so new stored values reach it only through deviceReopen,
    // which closes it first.
    if (!d || d->isOpen()) return;
    juce::BigInteger ins, outs;
    // One bit per channel, from bit 0 up: a device with 2 inputs and 4 outputs gets the masks 11
    // and 1111 in binary.
    ins.setRange(0, d->getInputChannelNames().size(), true);
    outs.setRange(0, d->getOutputChannelNames().size(), true);
    d->open(ins, outs, x->samplerate, x->vectorsize); // a failure leaves it closed
}

// Finds the type, then makes a device on the type's default input and output. The device is
// created but not opened; that waits for start, so the owner can set rate, size and callbacks
// first.
void *audioWrapperNew(void *owner, t_symbol *typeName) {
    DeviceTypes &t = deviceTypes();
    juce::AudioIODeviceType *type = nullptr;
    if (typeName == gensym("") && !t.types.isEmpty()) type = t.types[0];
    // Names are matched by symbol pointer, and a null name skips the search. An unknown type ends
    // here, before an object is allocated.
    for (int i = 0; !type && typeName && i < t.types.size(); ++i)
        if (t.names && t.names[i] == typeName) type = t.types[i];
    if (!type) {
        error("unknown audio device type %s", typeName ? typeName->s_name : "");
        return nullptr;
    }
    auto *x = static_cast<t_jaudiowrapper *>(object_alloc(audioWrapperClass));
    if (!x) return nullptr;
    x->owner = owner;
    x->type = type;
    // The toolkit needs a scan before a type can be asked for its device names or make a device.
    type->scanForDevices();
    const juce::StringArray ins = type->getDeviceNames(true), outs = type->getDeviceNames(false);
    const int inIndex = type->getDefaultDeviceIndex(true), outIndex = type->getDefaultDeviceIndex(false);
    // An index outside the list, such as -1 where there is no device, becomes an empty name for
    // that side, so a machine with outputs only can still get a device.
    deviceMake(x, outIndex >= 0 && outIndex < outs.size() ? outs[outIndex] : juce::String(),
               inIndex >= 0 && inIndex < ins.size() ? ins[inIndex] : juce::String());
    x->callback = new WrapperCallback(x);
    // The type outlives the wrapper, so this registration has to be undone in audioWrapperFree
    // before the callback is deleted.
    type->addListener(x->callback);
    return x;
}

// The order matters: the device goes first because its thread may be inside the callback, then the
// callback leaves the type's listeners, and only then is it deleted.
void audioWrapperFree(t_jaudiowrapper *x) {
    // The device goes as it is, playing or not: the toolkit stops and
    // closes it as it is deleted.
    delete x->device;
    x->device = nullptr;
    if (x->callback) x->type->removeListener(x->callback);
    delete x->callback;
    x->callback = nullptr;
}

// A new block holding the values as T; none for no values.
template <class T, class U> void *deviceValues(const juce::Array<U> &values, T **out, t_atom_long *count) {
    *count = 0;
    *out = values.isEmpty() ? nullptr : reinterpret_cast<T *>(sysmem_newptr(uint64_t(values.size()) * sizeof(T)));
    // No values and a failed allocation end alike, with a null block and a count of 0.
    if (!*out) return nullptr;
    for (int i = 0; i < values.size(); ++i) (*out)[i] = T(values[i]);
    *count = values.size();
    return nullptr;
}

// Without a device, or with a null pointer for either result, nothing is written, so the caller
// should set its variables beforehand. The same holds for getvectorsizes.
void *deviceSampleRates(t_jaudiowrapper *x, double **out, t_atom_long *count) {
    return x->device && out && count ? deviceValues(x->device->getAvailableSampleRates(), out, count) : nullptr;
}

void *deviceVectorSizes(t_jaudiowrapper *x, int32_t **out, t_atom_long *count) {
    return x->device && out && count ? deviceValues(x->device->getAvailableBufferSizes(), out, count) : nullptr;
}

// A word of 0 asks for the inputs and any other value for the outputs. The fresh scan picks up
// devices plugged in since the last one.
void *deviceNames(t_jaudiowrapper *x, void *which, t_symbol ***out, t_atom_long *count) {
    if (!out || !count) return nullptr;
    x->type->scanForDevices();
    *out = deviceSymbols(x->type->getDeviceNames(wordValue(which) == 0), count);
    return nullptr;
}

// One body serves both directions, with the direction fixed at compile time. The count is that of
// the channel names, the same measure deviceOpen uses for its masks.
template <bool Input> void *deviceChannelCount(t_jaudiowrapper *x, t_atom_long *count) {
    if (x->device && count)
        *count = (Input ? x->device->getInputChannelNames() : x->device->getOutputChannelNames()).size();
    return nullptr;
}

template <bool Input> void *deviceChannelNames(t_jaudiowrapper *x, t_symbol ***out, t_atom_long *count) {
    if (x->device && out && count)
        *out = deviceSymbols(Input ? x->device->getInputChannelNames() : x->device->getOutputChannelNames(), count);
    return nullptr;
}

void *deviceDefaultIndex(t_jaudiowrapper *x, void *which, t_atom_long *index) {
    // No scan is made here, so the index refers to the list of the last scan, such as the one made
    // by getdevicenames.
    if (index) *index = x->type->getDefaultDeviceIndex(wordValue(which) == 0);
    return nullptr;
}

// The stored name's place among the type's names; 0 when it is not there.
template <bool Input> void *deviceCurrentIndex(t_jaudiowrapper *x, t_atom_long *index) {
    if (!index) return nullptr;
    *index = 0;
    if (!x->device) return nullptr;
    x->type->scanForDevices();
    t_symbol *stored = Input ? x->inputname : x->outputname;
    const juce::StringArray names = x->type->getDeviceNames(Input);
    // The loop runs to the end, so the last of several equal names wins: with the names A, B, A
    // and A stored, the answer is 2. The stored names are those given to createdevice, and a null
    // one leaves the answer at 0.
    for (int i = 0; stored && i < names.size(); ++i)
        if (deviceNameSymbol(names[i]) == stored) *index = i;
    return nullptr;
}

void *deviceDefaultVectorSize(t_jaudiowrapper *x, t_atom_long *size) {
    if (x->device && size) *size = x->device->getDefaultBufferSize();
    return nullptr;
}

void *deviceDefaultSampleRate(t_jaudiowrapper *x, double *rate) {
    if (!x->device || !rate) return nullptr;
    const juce::Array<double> rates = x->device->getAvailableSampleRates();
    // With 48000 and 44100 on offer the answer is 44100; with 48000 and 96000 it is 48000, the
    // first. A device that offers no rates leaves *rate untouched.
    if (rates.contains(kDefaultRate)) *rate = kDefaultRate;
    else if (!rates.isEmpty()) *rate = rates[0];
    return nullptr;
}

// Reopens an open device with the stored values, playing again if it was.
void deviceReopen(t_jaudiowrapper *x) {
    juce::AudioIODevice *d = x->device;
    if (!d || !d->isOpen()) return;
    // Read before stopping, as the device no longer reports that it is playing afterwards.
    const bool playing = d->isPlaying();
    if (playing) d->stop();
    d->close();
    deviceOpen(x);
    if (playing) d->start(x->callback);
}

void *deviceSetSampleRate(t_jaudiowrapper *x, void *rateWord) {
    // The rate travels as an integer word, so only whole numbers of Hz can be set: 44100 becomes
    // 44100.0.
    const double rate = double(int32_t(wordValue(rateWord)));
    // Setting the same rate again must not interrupt the sound, which a reopen would do.
    if (rate == x->samplerate) return nullptr;
    // Stored before the reopen because deviceOpen reads it from here. If the device is closed or
    // absent, storing is all that happens, and the next open uses the value.
    x->samplerate = rate;
    deviceReopen(x);
    return nullptr;
}

void *deviceSetVectorSize(t_jaudiowrapper *x, void *sizeWord) {
    const auto size = int32_t(wordValue(sizeWord));
    if (size == x->vectorsize) return nullptr;
    x->vectorsize = size;
    // As with the rate, the size has to be stored by now; an open device is closed and opened
    // again to take it.
    deviceReopen(x);
    return nullptr;
}

void *deviceCreate(t_jaudiowrapper *x, t_symbol *input, t_symbol *output) {
    // The old device is gone before the new one is made, so the two never compete for the same
    // hardware. The new one starts out closed, even if the old one was playing: the owner must
    // send start again.
    delete x->device;
    x->device = nullptr;
    cpost("jaudiowrapper_createdevice %s %s\n", input ? input->s_name : "", output ? output->s_name : "");
    // Kept as asked for, whether or not the type can make such a device; the current-index
    // messages look these names up later.
    x->inputname = input;
    x->outputname = output;
    deviceMake(x, kernel::toolkitText(output ? output->s_name : ""), kernel::toolkitText(input ? input->s_name : ""));
    return nullptr;
}

void *deviceSetIoCallback(t_jaudiowrapper *x, t_jaudiowrapper_iofn fn) {
    // A block that has already loaded the old function may still be running it when this returns,
    // so the owner must not tear down what that function uses straight away. Null switches the
    // calls off.
    std::atomic_ref<t_jaudiowrapper_iofn>(x->iocallback).store(fn, std::memory_order_release);
    return nullptr;
}

void *deviceSetHardwareCallback(t_jaudiowrapper *x, t_jaudiowrapper_hardwarefn fn) {
    x->hardwarecallback = fn;
    return nullptr;
}

void *deviceStart(t_jaudiowrapper *x) {
    if (!x->device) return nullptr;
    // Opens the device only if it is closed, so a start after a stop does not reopen it.
    deviceOpen(x);
    x->device->start(x->callback);
    return nullptr;
}

void *deviceStop(t_jaudiowrapper *x) {
    // The device stays open but no longer plays, so a later change of rate or size reopens it
    // without starting it.
    if (x->device) x->device->stop();
    return nullptr;
}

// The object has no fields of its own; it is only a way to send gettypes, which reads the shared
// list.
void *typelistNew() { return object_alloc(typelistClass); }

void *typelistGetTypes(t_object *, t_symbol ***names, t_atom_long *count) {
    const int n = deviceTypes().types.size();
    // This is the shared array itself and not a copy, unlike the blocks of the other name
    // messages, so the caller must not free or change it.
    if (names) *names = deviceTypes().names;
    if (count) *count = n;
    return wordResult(n);
}

} // namespace

juce::OwnedArray<juce::AudioIODeviceType> &audioDeviceTypes() { return deviceTypes().types; }
t_symbol **audioDeviceTypeNames() { return deviceTypes().names; }

void addAudioDeviceType(std::unique_ptr<juce::AudioIODeviceType> type) {
    // The list takes ownership. It stores pointers, so growing it does not move the types that
    // existing wrappers point to.
    deviceTypes().types.add(type.release());
    rebuildTypeNames();
}

} // namespace tessel::media

using namespace tessel::media;

void jaudiowrapper_initclass(void) {
    // A second run would register the classes again and append every system type to the list a
    // second time.
    if (audioWrapperClass) return;
    t_class *list = class_new("jaw_typelist", reinterpret_cast<method>(typelistNew), nullptr, int32_t(sizeof(t_object)),
                              nullptr, 0);
    class_addmethod(list, reinterpret_cast<method>(typelistGetTypes), "gettypes", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), list);
    typelistClass = list;
    t_class *c = class_new("jaudiowrapper", reinterpret_cast<method>(audioWrapperNew), reinterpret_cast<method>(audioWrapperFree),
                           int32_t(sizeof(t_jaudiowrapper)), nullptr, ATOMTYPE_CANT, 0);
    // The cast drops the signature, so nothing checks that a function's parameters fit what the
    // sender passes. This is why integers are declared as void * and read with wordValue.
    auto add = [c](auto fn, const char *name) { class_addmethod(c, reinterpret_cast<method>(fn), name, ATOMTYPE_CANT, 0); };
    add(deviceSampleRates, "getsamplerates");
    add(deviceVectorSizes, "getvectorsizes");
    add(deviceNames, "getdevicenames");
    add(deviceChannelCount<true>, "getnuminputchannels");
    add(deviceChannelCount<false>, "getnumoutputchannels");
    add(deviceChannelNames<true>, "getinputchannelnames");
    add(deviceChannelNames<false>, "getoutputchannelnames");
    add(deviceDefaultIndex, "getdefaultdeviceindex");
    add(deviceCurrentIndex<true>, "getcurrentinputdeviceindex");
    add(deviceCurrentIndex<false>, "getcurrentoutputdeviceindex");
    add(deviceDefaultVectorSize, "getdefaultvectorsize");
    add(deviceDefaultSampleRate, "getdefaultsamplerate");
    add(deviceSetSampleRate, "setsamplerate");
    add(deviceSetVectorSize, "setvectorsize");
    add(deviceCreate, "createdevice");
    add(deviceSetIoCallback, "setiocallback");
    add(deviceSetHardwareCallback, "sethardwarecallback");
    add(deviceStart, "start");
    add(deviceStop, "stop");
    class_register(gensym("nobox"), c);
    audioWrapperClass = c;
    DeviceTypes &t = deviceTypes();
    t.manager = std::make_unique<juce::AudioDeviceManager>();
    // The types are appended to whatever the list already holds, so the names must be rebuilt
    // after this call and not before.
    t.manager->createAudioDeviceTypes(t.types);
    rebuildTypeNames();
}
