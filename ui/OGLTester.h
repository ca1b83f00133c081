#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>

// Capability test for OpenGL drawing: a 1 x 1 component that, when OpenGL is wanted,
// attaches a context to itself and checks that it reports version 1.3 or later. Reports
// once through the callback (message thread): true only when wanted and passed; false
// at once when not wanted, and after 50 ticks of 10 ms when no context turns up.
class OGLTester : public juce::Component,
                  public juce::OpenGLRenderer,
                  public juce::Timer
{
public:
    enum State : int { pending = 0, failed = 1, passed = 2 };

    static constexpr int tickIntervalMs = 10;
    static constexpr int maxWaitTicks = 50;

    OGLTester (bool wanted, std::function<void (bool)> callback);
    ~OGLTester() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    void timerCallback() override;
    void newOpenGLContextCreated() override;
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    // Sets the result from a GL_VERSION text (null reads as empty). Any thread.
    void reportContextVersion (const char* versionText);

    // The leading decimal number of a GL_VERSION text; 0 when there is none.
    static double parseVersion (const char* versionText);

    int getState() const noexcept { return state.load(); }
    bool hasContext() const noexcept { return context != nullptr; }

private:
    std::unique_ptr<juce::OpenGLContext> context;
    std::atomic<int> state { pending };     // written once on the OpenGL thread
    int ticks = 0;
    std::function<void (bool)> callback;
    bool wanted = false;
    bool enabled = true;
    bool reported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OGLTester)
};
