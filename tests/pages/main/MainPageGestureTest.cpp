#include "pages/main/MainPageTestSupport.h"

#include <cmath>

// End to end in one process: a real processor, the real main page, simulated mouse drags
// delivered to whatever the page has under the pointer, and the host's view of the edits
// through the processor's listener, as a VST3 host receives them.
namespace
{
float renderRms (OrbiskProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1234);
    double sum = 0.0;
    long count = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const double v = buffer.getSample (ch, i);
                sum += v * v;
                ++count;
            }
    }
    return static_cast<float> (std::sqrt (sum / static_cast<double> (count)));
}
} // namespace

class MainPageGestureTest : public MainPageFixture
{
};

TEST_F (MainPageGestureTest, TenParametersEditedThroughThePageReachTheHost)
{
    auto& c = makeContainer();
    auto& p = c.mainPage;
    p.setSize (990, 780);
    tick (1);

    struct Row
    {
        const char* id;
        juce::Component* control;
        juce::Point<float> move;
    };
    const Row rows[] {
        { "inputlevel", &p.inputKnob, { 0.0f, -40.0f } },
        { "outputlevel", &p.outputKnob, { 0.0f, 60.0f } },
        { "dry", &p.drySlider, { 0.0f, 30.0f } },
        { "wet", &p.wetSlider, { 0.0f, 30.0f } },
        { "feedback_left", &p.feedbackLeftSlider, { 0.0f, -20.0f } },
        { "dry_fx", &p.dryFxKnob, { 0.0f, -40.0f } },
        { "width", &p.widthKnob, { 0.0f, 40.0f } },
        { "character_drive", &p.driveKnob, { 0.0f, -40.0f } },
        { "compressor_amount", &p.compressKnob, { 0.0f, -40.0f } },
        { "drenchel_mix", &p.reverbKnob, { 0.0f, -40.0f } },
    };

    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);
    const float before = renderRms (*processor, 40);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        host.clear();
        const float valueBefore = plainValue (*processor, row.id);
        const auto centre = p.getLocalPoint (row.control, row.control->getLocalBounds().getCentre());
        auto* target = dragOnPage (p, centre, row.move);
        ASSERT_NE (target, nullptr);
        EXPECT_TRUE (target == row.control || row.control->isParentOf (target)) << "the drag reached " << target->getName();

        EXPECT_NE (plainValue (*processor, row.id), valueBefore);
        EXPECT_EQ (host.kindsFor (parameterIndex (*processor, row.id)), "bse");
    }

    const float after = renderRms (*processor, 40);
    EXPECT_GT (std::abs (after - before), 0.01f * before) << before << " -> " << after;
    processor->releaseResources();
}
