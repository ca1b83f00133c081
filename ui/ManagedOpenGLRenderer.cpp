#include "ui/ManagedOpenGLRenderer.h"

#include "processor/ManagedOpenGLProcessor.h"

ManagedOpenGLRenderer::ManagedOpenGLRenderer (juce::Component* targetToDrawOn, ManagedOpenGLProcessor* owner, bool wantsOpenGL)
    : processor (owner), target (targetToDrawOn), useOpenGL (wantsOpenGL)
{
    for (auto& component : clearColour)
        component.store (0.0f);

    tester = std::make_unique<OGLTester> (useOpenGL, [this] (bool passed) { testFinished (passed); });
    tester->setVisible (true);

    if (target != nullptr)
        target->addAndMakeVisible (*tester);

    tester->setBounds (0, 0, 1, 1);
}

ManagedOpenGLRenderer::~ManagedOpenGLRenderer()
{
    if (processor != nullptr && processor->currentRenderer == this)
        processor->currentRenderer = nullptr;

    tester.reset();
    detachOpenGL();
}

void ManagedOpenGLRenderer::detachOpenGL()
{
    if (processor != nullptr && processor->currentRenderer == this)
        processor->currentRenderer = nullptr;

    if (context != nullptr)
    {
        context->detach();
        context.reset();
    }
}

void ManagedOpenGLRenderer::testFinished (bool passed)
{
    tester.reset();

    bool decision = false;

    if (passed && useOpenGL && target != nullptr)
    {
        context = std::make_unique<juce::OpenGLContext>();
        context->setRenderer (this);
        context->setContinuousRepainting (false);
        context->setMultisamplingEnabled (false);

        juce::OpenGLPixelFormat format (8, 8, 16, 0);
        format.multisamplingLevel = 4;
        context->setPixelFormat (format);

        context->setComponentPaintingEnabled (true);
        context->attachTo (*target);

        if (processor != nullptr)
            processor->currentRenderer = this;

        decision = true;
    }

    renderingInitialised (decision);
}

void ManagedOpenGLRenderer::setClearColour (float red, float green, float blue, float alpha) noexcept
{
    clearColour[0].store (red);
    clearColour[1].store (green);
    clearColour[2].store (blue);
    clearColour[3].store (alpha);
}

std::array<float, 4> ManagedOpenGLRenderer::getClearColour() const noexcept
{
    return { clearColour[0].load(), clearColour[1].load(), clearColour[2].load(), clearColour[3].load() };
}

void ManagedOpenGLRenderer::renderOpenGL()
{
    const auto colour = getClearColour();
    juce::gl::glClearColor (colour[0], colour[1], colour[2], colour[3]);
    juce::gl::glClear (juce::gl::GL_COLOR_BUFFER_BIT | juce::gl::GL_DEPTH_BUFFER_BIT);

    for (auto* subRenderer : subRenderers)
        subRenderer->render();
}
