#pragma once

#include "ui/OGLTester.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ManagedOpenGLProcessor;

// Decides once, when the editor is built, whether the editor draws through OpenGL: runs
// the capability test as a 1 x 1 child of the target, attaches a context to the target
// when it passes and OpenGL is wanted, then calls renderingInitialised (message thread).
// While attached, each frame is cleared in the clear colour before the components draw.
class ManagedOpenGLRenderer : public juce::OpenGLRenderer
{
public:
    // Something drawn through OpenGL after the clear, on the OpenGL thread.
    class SubRenderer
    {
    public:
        virtual ~SubRenderer() = default;
        virtual void render() = 0;
    };

    ManagedOpenGLRenderer (juce::Component* targetToDrawOn, ManagedOpenGLProcessor* owner, bool wantsOpenGL);
    ~ManagedOpenGLRenderer() override;

    void newOpenGLContextCreated() override {}
    void renderOpenGL() override;
    void openGLContextClosing() override {}

    // Called once, after the test has reported; true only when the context is attached.
    virtual void renderingInitialised (bool /*usingOpenGL*/) {}

    // Colour of each frame's clear, components 0 to 1. Message thread; read on the OpenGL thread.
    void setClearColour (float red, float green, float blue, float alpha) noexcept;
    std::array<float, 4> getClearColour() const noexcept;

    // Stops OpenGL drawing of the target; the owner calls it before the target's
    // components go. Message thread.
    void detachOpenGL();

    bool isUsingOpenGL() const noexcept { return context != nullptr; }
    bool isTesting() const noexcept { return tester != nullptr; }
    juce::OpenGLContext* getOpenGLContext() const noexcept { return context.get(); }

protected:
    std::vector<SubRenderer*> subRenderers;

private:
    void testFinished (bool passed);

    std::unique_ptr<juce::OpenGLContext> context;
    std::unique_ptr<OGLTester> tester;
    ManagedOpenGLProcessor* processor = nullptr;
    juce::Component* target = nullptr;
    std::array<std::atomic<float>, 4> clearColour {};
    bool useOpenGL = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedOpenGLRenderer)
};
