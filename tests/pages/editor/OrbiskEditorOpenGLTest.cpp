#include "OrbiskEditorTestSupport.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace
{
// Runs right after each frame's clear on the OpenGL thread: counts frames and reads back
// the pixel in the frame's lower left corner, which holds the clear colour at that point.
class FrameProbe : public ManagedOpenGLRenderer::SubRenderer
{
public:
    void render() override
    {
        juce::uint8 pixel[4] {};
        juce::gl::glReadPixels (0, 0, 1, 1, juce::gl::GL_RGBA, juce::gl::GL_UNSIGNED_BYTE, pixel);
        clearPixel.store (juce::Colour (pixel[0], pixel[1], pixel[2], pixel[3]).getARGB());
        frames.fetch_add (1);
    }

    std::atomic<int> frames { 0 };
    std::atomic<juce::uint32> clearPixel { 0 };
};

class ProbedEditor : public OrbiskEditor
{
public:
    ProbedEditor (OrbiskProcessor& p, FrameProbe& probe) : OrbiskEditor (p)
    {
        // Before the decision, so before the OpenGL thread exists.
        subRenderers.push_back (&probe);
    }

    void renderingInitialised (bool usingOpenGL) override
    {
        decisions.push_back (usingOpenGL);
        OrbiskEditor::renderingInitialised (usingOpenGL);
    }

    std::vector<bool> decisions;
};
} // namespace

// On screen under the test display (Xvfb with Mesa's software rasteriser in CI) the
// capability test gets a real context, the editor attaches its own, and frames are drawn
// through OpenGL, each starting with the clear colour.
TEST_F (OrbiskEditorFixture, OnScreenTheEditorDrawsThroughOpenGL)
{
    SKIP_WITHOUT_DISPLAY();

    processor->useOGL->setValueNotifyingHost (1.0f);
    FrameProbe probe;
    auto editor = std::make_unique<ProbedEditor> (*processor, probe);
    editor->setClearColour (0.25f, 0.5f, 0.75f, 1.0f);

    ASSERT_TRUE (showOnDesktop (*editor));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor->decisions.empty(); }, 5000));

    ASSERT_EQ (editor->decisions, std::vector<bool> { true }) << "no OpenGL 1.3 context on the test display";
    EXPECT_TRUE (editor->isUsingOpenGL());
    EXPECT_EQ (processor->currentRenderer, static_cast<ManagedOpenGLRenderer*> (editor.get()));
    ASSERT_NE (editor->getOpenGLContext(), nullptr);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor->getOpenGLContext()->isAttached(); }, 2000));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.frames.load() > 0; }, 5000)) << "no frame was rendered";
    EXPECT_EQ (juce::Colour (probe.clearPixel.load()), juce::Colour::fromRGBA (64, 128, 191, 255));

    // Repaints keep going through OpenGL, in the clear colour of the moment.
    const auto before = probe.frames.load();
    editor->setClearColour (1.0f, 0.0f, 0.0f, 1.0f);
    editor->repaint();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return probe.frames.load() > before && juce::Colour (probe.clearPixel.load()) == juce::Colours::red; }, 5000));

    std::cout << "[ info ] " << probe.frames.load() << " frames through OpenGL ("
              << editor->getOpenGLContext()->getRawContext() << ")\n";

    // Deleted while the context is attached and drawing.
    editor.reset();
    EXPECT_EQ (processor->currentRenderer, nullptr);
}

// The setting that turns OpenGL off forces software painting, on screen too.
TEST_F (OrbiskEditorFixture, WithOpenGLOffTheEditorPaintsInSoftware)
{
    SKIP_WITHOUT_DISPLAY();

    processor->useOGL->setValueNotifyingHost (0.0f);
    FrameProbe probe;
    auto editor = std::make_unique<ProbedEditor> (*processor, probe);

    ASSERT_TRUE (showOnDesktop (*editor));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! editor->decisions.empty(); }, 2000));

    EXPECT_EQ (editor->decisions, std::vector<bool> { false });
    EXPECT_FALSE (editor->isUsingOpenGL());
    EXPECT_EQ (editor->getOpenGLContext(), nullptr);
    EXPECT_EQ (processor->currentRenderer, nullptr);

    editor->repaint();
    pumpMessagesFor (200);
    EXPECT_EQ (probe.frames.load(), 0);

    // Software painting of what is on screen: the page draws its own background.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (500, 400), editor->getMainPage()->findColour (VelnorColourIds::backgroundColourId));
}
