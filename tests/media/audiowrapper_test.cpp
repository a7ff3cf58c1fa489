// The audio device wrapper through its messages, over the toolkit's types
// and a device type of the test's own whose devices record what is done to
// them: the type list, choosing a type and devices, the default rate rule,
// opening with the stored rate and size, reopening a playing device, and
// the callbacks into the owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/audio_device_types.h"
#include "media/media_support.h"
#include "support/console_capture.h"
#include "tessel/kernel/memory.h"
#include "tessel/kernel/symbol.h"
#include "tessel/media/audiowrapper.h"
#include "tessel/object/object.h"

namespace {

// Shared by all test devices, in order of the calls. It lives outside them because a device also
// logs its own deletion.
std::vector<std::string> deviceLog;

// Plays no sound and starts no thread: opening and starting only log and change state, so a test
// feeds blocks by calling the stored callback itself.
class TestDevice : public juce::AudioIODevice {
public:
    // The name joins both choices, as in "Out B|In B", so a test can read from the device which
    // pair was asked for.
    TestDevice(const juce::String &out, const juce::String &in, juce::Array<double> rates)
        : juce::AudioIODevice(out + "|" + in, "Test"), rates_(std::move(rates)) {}
    // The name belongs to the base class, which is destroyed after this body, so it can still be
    // read here.
    ~TestDevice() override { deviceLog.push_back("delete " + getName().toStdString()); }
    juce::StringArray getOutputChannelNames() override { return {"L", "R"}; }
    juce::StringArray getInputChannelNames() override { return {"Mic"}; }
    juce::Array<double> getAvailableSampleRates() override { return rates_; }
    juce::Array<int> getAvailableBufferSizes() override { return {64, 128, 256}; }
    int getDefaultBufferSize() override { return 128; }
    // Logs the number of channels asked for, not their positions: one input and two outputs at
    // 48000 with 256 frames give "open 1 2 48000 256". The empty string returned means success.
    juce::String open(const juce::BigInteger &ins, const juce::BigInteger &outs, double rate, int size) override {
        deviceLog.push_back("open " + std::to_string(ins.countNumberOfSetBits()) + " " +
                            std::to_string(outs.countNumberOfSetBits()) + " " + std::to_string(int(rate)) + " " +
                            std::to_string(size));
        open_ = true;
        return {};
    }
    void close() override {
        deviceLog.push_back("close");
        open_ = false;
    }
    bool isOpen() override { return open_; }
    // Keeps the callback without telling it that the device is about to start; no block arrives
    // until a test sends one.
    void start(juce::AudioIODeviceCallback *c) override {
        deviceLog.push_back("start");
        callback = c;
    }
    void stop() override {
        deviceLog.push_back("stop");
        callback = nullptr;
    }
    // Playing is derived from the callback, so start and stop need no flag of their own.
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    // This size and the rate below stay fixed whatever open was given, so tests check the opened
    // values in the log.
    int getCurrentBufferSizeSamples() override { return 128; }
    double getCurrentSampleRate() override { return 44100; }
    int getCurrentBitDepth() override { return 32; }
    // The value is a set of channel bits: 3 is binary 11, outputs 0 and 1; the 1 below is input 0
    // alone.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 1; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    juce::AudioIODeviceCallback *callback = nullptr;

private:
    juce::Array<double> rates_;
    bool open_ = false;
};

// The device created most recently, not owned here. A request for "None" leaves the pointer as it
// was, perhaps to a device already deleted, so read it only after a creation that succeeded.
TestDevice *lastDevice = nullptr;

class TestType : public juce::AudioIODeviceType {
public:
    TestType() : juce::AudioIODeviceType("Test Type") {}
    void scanForDevices() override {}
    // Outputs have one name more than inputs, so a count of 4 or 3 tells which list was answered.
    juce::StringArray getDeviceNames(bool inputs) const override {
        return inputs ? juce::StringArray{"In A", "In B", "In C"} : juce::StringArray{"Out A", "Out B", "Out C", "None"};
    }
    // Index 1 on both sides makes the defaults "Out B" and "In B", which taking the first name
    // would not give.
    int getDefaultDeviceIndex(bool) const override { return 1; }
    // Answers 0 for any device, so the indices 2 and 1 that a test expects after choosing by name
    // cannot come from here.
    int getIndexOfDevice(juce::AudioIODevice *, bool) const override { return 0; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice *createDevice(const juce::String &out, const juce::String &in) override {
        // Stands for a device that cannot be made; the wrapper is then left without one.
        if (out == "None") return nullptr;
        // "Out C" has no 44,100 Hz; a device of no rates is "Out A".
        juce::Array<double> rates = out == "Out C" ? juce::Array<double>{48000, 96000}
                                    : out == "Out A" ? juce::Array<double>{}
                                                     : juce::Array<double>{48000, 44100, 96000};
        return lastDevice = new TestDevice(out, in, rates);
    }
    // Lets a test announce a change of the device list, since the toolkit's own call is protected.
    void changed() { callDeviceChangeListeners(); }
};

// Registers the class and the type once per process, however many tests ask. It has to run before
// a jaudiowrapper is created by the name "Test Type".
TestType *testType() {
    static TestType *t = [] {
        jaudiowrapper_initclass();
        auto made = std::make_unique<TestType>();
        // Taken before the move, which leaves made empty; the registered type is then reached
        // through this pointer.
        TestType *raw = made.get();
        tessel::media::addAudioDeviceType(std::move(made));
        return raw;
    }();
    return t;
}

// One global record whose address is also the owner handed to the wrapper, so both callbacks can
// check that the owner comes through unchanged.
struct Calls {
    int io = 0, hardware = 0;
    int lastFrames = 0, lastIns = 0, lastOuts = 0;
} calls;

void ownerIo(void *owner, const float *const *, int32_t ins, float *const *, int32_t outs, int32_t frames) {
    EXPECT_EQ(owner, &calls);
    ++calls.io;
    calls.lastIns = ins, calls.lastOuts = outs, calls.lastFrames = frames;
}
void *ownerHardware(void *owner) {
    EXPECT_EQ(owner, &calls);
    ++calls.hardware;
    return nullptr;
}

using tessel::test::w;
using tessel::test::word;

class AudioWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        testType();
        // Freeing the preceding test's wrapper can log a deletion after that test's last check, so
        // the log is emptied before each new one.
        deviceLog.clear();
        calls = {};
        x = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaudiowrapper"), &calls, gensym("Test Type")));
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        if (x) object_free(x);
    }
    // Sends three arguments whatever the message takes; those not given go as null.
    void call(const char *s, void *a = nullptr, void *b = nullptr, void *c = nullptr) { object_method(x, gensym(s), a, b, c); }
    t_object *x = nullptr;
};

} // namespace

TEST(AudioDeviceTypes, TheListIsSharedAndTheEmptyNameTakesTheFirstType) {
    testType();
    auto *list = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaw_typelist")));
    ASSERT_NE(list, nullptr);
    t_symbol **names = nullptr, **again = nullptr;
    t_atom_long count = 0, count2 = 0;
    object_method(list, gensym("gettypes"), &names, &count);
    object_method(list, gensym("gettypes"), &again, &count2);
    // The same pointer twice: the names belong to the shared list, so this test does not free
    // them, unlike the arrays from getdevicenames.
    EXPECT_EQ(names, again);
    EXPECT_EQ(count, count2);
    ASSERT_GE(count, 1);
    // The test's type was added after the toolkit's own, so it comes last.
    EXPECT_EQ(names[count - 1], gensym("Test Type"));
    EXPECT_EQ(names[0], gensym(tessel::media::audioDeviceTypes()[0]->getTypeName().toRawUTF8()));
    object_free(list);
    t_object *first = static_cast<t_object *>(object_new(gensym("nobox"), gensym("jaudiowrapper"), nullptr, gensym("")));
    EXPECT_NE(first, nullptr);
    if (first) object_free(first);
    tessel::test::ConsoleCapture console;
    // An unknown type name gives no object at all, and the reason goes to the console, so the
    // capture has to exist before this call.
    EXPECT_EQ(object_new(gensym("nobox"), gensym("jaudiowrapper"), nullptr, gensym("DirectSound")), nullptr);
    EXPECT_TRUE(console.contains("unknown audio device type DirectSound"));
}

TEST_F(AudioWrapper, TheTypesDefaultDevicesAreTakenAndNamesAndIndicesAnswered) {
    ASSERT_NE(lastDevice, nullptr);
    EXPECT_EQ(lastDevice->getName(), "Out B|In B");
    t_symbol **names = nullptr;
    t_atom_long count = 0;
    // Here 0 asks for inputs and 1 for outputs, the reverse of the toolkit's inputs flag. Each
    // answer is a new array that the caller frees.
    call("getdevicenames", w(0), &names, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(names[2], gensym("In C"));
    sysmem_freeptr(names);
    call("getdevicenames", w(1), &names, &count);
    EXPECT_EQ(count, 4);
    sysmem_freeptr(names);
    t_atom_long index = -1;
    call("getcurrentinputdeviceindex", &index);
    EXPECT_EQ(index, 0) << "no name stored yet";
    // The message takes the input first and the output second, while the type's createDevice takes
    // them the other way round. "In C" is index 2 of its list, "Out B" index 1.
    call("createdevice", gensym("In C"), gensym("Out B"));
    call("getcurrentinputdeviceindex", &index);
    EXPECT_EQ(index, 2);
    call("getcurrentoutputdeviceindex", &index);
    EXPECT_EQ(index, 1);
    call("getdefaultdeviceindex", w(0), &index);
    EXPECT_EQ(index, 1);
    call("getnuminputchannels", &count);
    EXPECT_EQ(count, 1);
    call("getoutputchannelnames", &names, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(names[1], gensym("R"));
    sysmem_freeptr(names);
    t_atom_long size = 0;
    call("getdefaultvectorsize", &size);
    EXPECT_EQ(size, 128);
    int32_t *sizes = nullptr;
    call("getvectorsizes", &sizes, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(sizes[1], 128);
    sysmem_freeptr(sizes);
}

TEST_F(AudioWrapper, TheDefaultRateIs44100WhenOfferedElseTheFirst) {
    struct Case {
        const char *output;
        double rate;
    } cases[] = {{"Out B", 44100}, {"Out C", 48000}};
    // "Out B" lists 48000 before 44100, so taking the first rate would fail there; "Out C" has no
    // 44100 and falls back to its first, 48000.
    for (const Case &c : cases) {
        call("createdevice", gensym("In A"), gensym(c.output));
        double rate = 0;
        call("getdefaultsamplerate", &rate);
        EXPECT_EQ(rate, c.rate) << c.output;
    }
    call("createdevice", gensym("In A"), gensym("Out A"));
    // Neither value is a possible answer, so the checks prove that an empty rate list overwrites
    // both, with null and 0.
    double *rates = reinterpret_cast<double *>(1);
    t_atom_long count = 9;
    call("getsamplerates", &rates, &count);
    EXPECT_EQ(rates, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(AudioWrapper, StartOpensWithTheStoredValuesAndAChangeReopensAPlayingDevice) {
    call("setsamplerate", w(48000));
    call("setvectorsize", w(256));
    EXPECT_TRUE(deviceLog.empty()) << "before start: stored only";
    call("start");
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"open 1 2 48000 256", "start"}));
    deviceLog.clear();
    call("setsamplerate", w(48000));
    EXPECT_TRUE(deviceLog.empty()) << "the same rate: no reopen";
    // A new rate on a playing device runs the whole cycle, and the stored size of 256 is used
    // again in the open.
    call("setsamplerate", w(96000));
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"stop", "close", "open 1 2 96000 256", "start"}));
    deviceLog.clear();
    call("stop");
    // The device is no longer playing, so the change ends with the open and no start follows.
    call("setvectorsize", w(64));
    EXPECT_EQ(deviceLog, (std::vector<std::string>{"stop", "close", "open 1 2 96000 64"}));
    // A new device while the old one plays: the old goes, the new is silent.
    call("start");
    deviceLog.clear();
    call("createdevice", gensym("In A"), gensym("Out B"));
    // The deletion is the first entry, so neither stop nor close was logged before the old device
    // went.
    EXPECT_EQ(deviceLog.front(), "delete Out B|In B");
    EXPECT_FALSE(lastDevice->isPlaying());
    EXPECT_FALSE(lastDevice->isOpen());
}

TEST_F(AudioWrapper, BlocksAndDeviceListChangesReachTheOwner) {
    call("start");
    ASSERT_NE(lastDevice->callback, nullptr);
    float in[4] = {}, out[8] = {};
    const float *ins[] = {in};
    // One buffer of 8 samples serves as two output channels of 4 frames each.
    float *outs[] = {out, out + 4};
    juce::AudioIODeviceCallbackContext context;
    lastDevice->callback->audioDeviceIOCallbackWithContext(ins, 1, outs, 2, 4, context);
    // The device already has a callback, but the block stops in the wrapper until an owner
    // function is set.
    EXPECT_EQ(calls.io, 0) << "no audio function yet";
    call("setiocallback", reinterpret_cast<void *>(ownerIo));
    lastDevice->callback->audioDeviceIOCallbackWithContext(ins, 1, outs, 2, 4, context);
    EXPECT_EQ(calls.io, 1);
    EXPECT_EQ(calls.lastFrames, 4);
    EXPECT_EQ(calls.lastOuts, 2);
    testType()->changed();
    EXPECT_EQ(calls.hardware, 0);
    call("sethardwarecallback", reinterpret_cast<void *>(ownerHardware));
    testType()->changed();
    EXPECT_EQ(calls.hardware, 1);
    // Null takes the function away while the device still plays; the next block leaves the count
    // at 1.
    call("setiocallback", nullptr);
    lastDevice->callback->audioDeviceIOCallbackWithContext(ins, 1, outs, 2, 4, context);
    EXPECT_EQ(calls.io, 1);
}

TEST_F(AudioWrapper, WithoutADeviceEveryDeviceMessageWritesNothing) {
    // SetUp gave the wrapper a device; this request removes it without putting another in its
    // place.
    call("createdevice", gensym("In A"), gensym("None"));
    t_atom_long count = 77, index = 77;
    double rate = 7;
    call("getnumoutputchannels", &count);
    call("getdefaultsamplerate", &rate);
    call("start");
    call("stop");
    EXPECT_EQ(count, 77);
    EXPECT_EQ(rate, 7);
    // This message does answer without a device: 77 becomes 0, although "None" stands at index 3
    // of the outputs.
    call("getcurrentoutputdeviceindex", &index);
    EXPECT_EQ(index, 0);
    t_symbol **names = nullptr;
    call("getdevicenames", w(0), &names, &count);
    EXPECT_EQ(count, 3) << "the type's lists need no device";
    sysmem_freeptr(names);
}
