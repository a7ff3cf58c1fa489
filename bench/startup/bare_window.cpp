// The reference of the start-up benchmark: the least a JUCE window
// application does before its message loop serves its first call (the
// toolkit started, one document window made and shown), then it quits.
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

class BareWindowApplication final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String &) override {
        window = std::make_unique<juce::DocumentWindow>("BareWindow", juce::Colours::white,
                                                        juce::DocumentWindow::allButtons);
        window->setSize(400, 300);
        window->setVisible(true);
        juce::MessageManager::callAsync([] { quit(); });
    }
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

juce::JUCEApplicationBase *create() { return new BareWindowApplication; }

} // namespace

int main(int argc, char *argv[]) {
    juce::JUCEApplicationBase::createInstance = &create;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char **>(argv));
}
