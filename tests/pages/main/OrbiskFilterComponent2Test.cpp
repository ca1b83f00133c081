#include "MainPartsTestSupport.h"

#include "pages/main/OrbiskFilterComponent2.h"

#include <cmath>
#include <complex>

namespace
{
using Filter = OrbiskFilterComponent2;
using cd = std::complex<double>;

constexpr double fs = 96000.0;
constexpr double pi = juce::MathConstants<double>::pi;

// Analog prototypes through the bilinear transform, prewarped at the section's frequency.
cd warped (double f, double f0) { return cd (0.0, std::tan (pi * f / fs) / std::tan (pi * f0 / fs)); }
cd lowpass2 (double f, double f0, double q) { const auto s = warped (f, f0); return 1.0 / (s * s + s / q + 1.0); }
cd highpass2 (double f, double f0, double q) { const auto s = warped (f, f0); return s * s / (s * s + s / q + 1.0); }
cd notch2 (double f, double f0, double q) { const auto s = warped (f, f0); return (s * s + 1.0) / (s * s + s / q + 1.0); }
cd highpass1 (double f, double f0) { const auto s = warped (f, f0); return s / (s + 1.0); }
cd lowpass1 (double f, double f0) { const auto s = warped (f, f0); return 1.0 / (s + 1.0); }

double db (cd h) { return 20.0 * std::log10 (std::abs (h)); }

struct ModeCase
{
    const char* name;
    int hpMode, lpMode;
    float fH, fL, sH, sL;
    std::function<cd (double)> expected;
};

class FilterEditorTest : public MainPartsFixture
{
protected:
    void SetUp() override
    {
        MainPartsFixture::SetUp();
        uiScale->setPlainValueNotifyingHost (1.0f);
        editor = std::make_unique<Filter> (uiScale, orderedParameter ("highpass_filter_freq"), orderedParameter ("lowpass_filter_freq"),
                                           floatParameter ("highpass_filter_shape"), floatParameter ("lowpass_filter_shape"),
                                           choiceParameter ("highpass_filter_active"), choiceParameter ("lowpass_filter_active"));
        editor->setLookAndFeel (lookAndFeel.get());
        editor->setSize (412, 212);   // inner rectangle (6, 6, 400, 200)
    }

    void TearDown() override
    {
        editor.reset();
        MainPartsFixture::TearDown();
    }

    void setFilter (float fH, float fL, float sH, float sL, int hpMode, int lpMode)
    {
        set ("lowpass_filter_freq", 20000.0f);
        set ("highpass_filter_freq", fH);
        set ("lowpass_filter_freq", fL);
        set ("highpass_filter_shape", sH);
        set ("lowpass_filter_shape", sL);
        set ("highpass_filter_active", static_cast<float> (hpMode));
        set ("lowpass_filter_active", static_cast<float> (lpMode));
        editor->updateCoefficients();
    }

    std::unique_ptr<Filter> editor;
};
} // namespace

TEST (FilterDisplayModel, ResoReferenceCurve)
{
    const auto section = Filter::design (96000.0f, 1000.0f, 20000.0f, 0.0f, 0.0f, 1, 1).sections[0];
    const float expected[] = { -0.954768f, 1.909535f, -0.954768f, 1.0f, -1.907489f, 0.911582f };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (section[i], expected[i], 2e-6f) << i;
}

TEST_F (FilterEditorTest, PlottedResponseMatchesIndependentlyComputedModes)
{
    const double qResoPlus = 0.707 + 0.07293 * 100.0;   // 8.0
    const double oNotch = std::log2 (3000.0 / 300.0);
    const ModeCase cases[] = {
        { "RESO/RESO at shape 0", 1, 1, 200.0f, 5000.0f, 0.0f, 0.0f,
          [] (double f) { return highpass2 (f, 200, 0.707) * lowpass2 (f, 5000, 0.707) * highpass1 (f, 200) * lowpass1 (f, 5000); } },
        { "RESO/RESO at shape +100", 1, 1, 300.0f, 3000.0f, 100.0f, 100.0f,
          [=] (double f) { return highpass2 (f, 300, qResoPlus) * lowpass2 (f, 3000, qResoPlus) * highpass1 (f, 300) * lowpass1 (f, 3000); } },
        { "SLOPE/SLOPE full slope", 0, 0, 100.0f, 10000.0f, 100.0f, 100.0f,
          [] (double f) { const double q = std::min (2.0 / std::log2 (100.0), 1.0);
                          return highpass2 (f, 100, q) * lowpass2 (f, 10000, q) * highpass1 (f, 100) * lowpass1 (f, 10000); } },
        { "SLOPE/SLOPE flat sections", 0, 0, 100.0f, 10000.0f, -100.0f, -100.0f,
          [] (double f) { return highpass1 (f, 100) * lowpass1 (f, 10000); } },
        { "NOTCH/NOTCH full", 2, 2, 300.0f, 3000.0f, 100.0f, 100.0f,
          [=] (double f) { const double q = std::max (2.0 / oNotch, 0.5);
                           return notch2 (f, 300, q) * notch2 (f, 3000, q) * highpass1 (f, 300) * lowpass1 (f, 3000); } },
        { "SCOOP/SCOOP flat", 4, 4, 300.0f, 3000.0f, -100.0f, -100.0f,
          [] (double f) { return highpass1 (f, 10) * lowpass1 (f, 20000); } },
        { "COMBO/COMBO as notch", 3, 3, 300.0f, 3000.0f, -100.0f, -100.0f,
          [] (double f) { return notch2 (f, 300, 0.701) * notch2 (f, 3000, 0.701) * highpass1 (f, 300) * lowpass1 (f, 3000); } },
        { "COMBO/COMBO at +100", 3, 3, 300.0f, 3000.0f, 100.0f, 100.0f,
          [] (double f) { const double q = 0.701 + 0.03299 * 100.0;
                          return highpass2 (f, 300, q) * lowpass2 (f, 3000, q) * highpass1 (f, 300) * lowpass1 (f, 3000); } },
    };

    auto& plot = editor->plot;
    ASSERT_EQ (plot.response.size(), 400u);

    for (const auto& c : cases)
    {
        setFilter (c.fH, c.fL, c.sH, c.sL, c.hpMode, c.lpMode);
        int compared = 0;
        for (int i = 0; i < 400; i += 7)
        {
            const double f = plot.columnFrequency (i, 400);
            const double expected = db (c.expected (f));
            if (expected < -40.0)
                continue;   // deep notches are limited by single precision
            const double plotted = 20.0 * std::log10 (std::abs (std::complex<double> (plot.response[static_cast<size_t> (i)])));
            // Single-precision sections near z = 1 lose a little on steep low-frequency slopes.
            EXPECT_NEAR (plotted, expected, 0.02 + 0.005 * std::abs (expected)) << c.name << " at " << f << " Hz";
            ++compared;
        }
        EXPECT_GT (compared, 40) << c.name;
    }
}

TEST_F (FilterEditorTest, EqualFrequenciesAndTinyPlotsStayFinite)
{
    for (const int mode : { 0, 1, 2, 3, 4 })
    {
        setFilter (1000.0f, 1000.0f, 100.0f, 100.0f, mode, mode);
        for (const auto& r : editor->plot.response)
            ASSERT_TRUE (std::isfinite (r.real()) && std::isfinite (r.imag())) << "mode " << mode;
        const auto bounds = editor->plot.makeCurve().getBounds();
        EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getHeight())) << "mode " << mode;
    }

    for (const int width : { 0, 1, 2 })
    {
        BiquadCascadePlot<4, float> plot;
        plot.setSize (width, 50);
        EXPECT_EQ (plot.response.size(), static_cast<size_t> (width));
        const auto bounds = plot.makeCurve().getBounds();
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getY()));
        paintToImage (plot);
    }

    // Unity sections draw a flat 0 dB line 40 % below the top.
    BiquadCascadePlot<4, float> unity;
    unity.setSize (200, 100);
    EXPECT_FLOAT_EQ (unity.makeCurve().getBounds().getY(), 40.0f);
    EXPECT_FLOAT_EQ (unity.makeCurve().getBounds().getHeight(), 0.0f);
}

// Corners that meet make the notch's Q 2 / 0: unbounded, k = 0. Taken as it stands, the
// section's poles lie on the unit circle and a plot column at the corner frequency reads
// 0 / 0 whatever the shape. The editor limits the notch's Q, so the same setting plots a
// finite curve with the notch at that column.
TEST_F (FilterEditorTest, MeetingNotchCornersPlotFiniteInsteadOfZeroOverZero)
{
    auto& plot = editor->plot;
    const int column = 3;
    const float corner = plot.columnFrequency (column, plot.getWidth());
    const auto responseAtColumn = [&plot, column] (const Filter::Biquad& b)
    {
        BiquadCascadePlot<4, float> single;
        for (size_t j = 0; j < 3; ++j)
        {
            single.numerators[0][j] = b[j];
            single.denominators[0][j] = b[j + 3];
        }
        single.setSize (plot.getWidth(), plot.getHeight());
        return single.response[static_cast<size_t> (column)];
    };

    for (const float shape : { -100.0f, 0.0f, 100.0f })
    {
        const float unboundedQ = std::max (2.0f / std::log2 (corner / corner), 0.5f);
        ASSERT_TRUE (std::isinf (unboundedQ));
        const auto unbounded = responseAtColumn (Filter::makeStateVariableBiquad (96000.0f, corner, unboundedQ, 0.0f, -50.0f - shape / 2.0f));
        EXPECT_FALSE (std::isfinite (std::abs (unbounded))) << "shape " << shape;

        const auto design = Filter::design (96000.0f, corner, corner, shape, shape, 2, 2);
        const auto limited = responseAtColumn (design.sections[0]);
        EXPECT_TRUE (std::isfinite (std::abs (limited))) << "shape " << shape;
    }

    // Through the editor: every column finite, and the full notch deep at the corner.
    setFilter (corner, corner, 100.0f, 100.0f, 2, 2);
    ASSERT_NEAR (floatParameter ("highpass_filter_freq")->get(), corner, 1e-3f);
    for (const auto& r : plot.response)
        ASSERT_TRUE (std::isfinite (std::abs (r)));
    EXPECT_LT (db (plot.response[static_cast<size_t> (column)]), -60.0);
}

TEST_F (FilterEditorTest, DraggingOneHandleSetsItsFrequencyAndShapeInsideItsGestures)
{
    setFilter (100.0f, 5000.0f, 0.0f, 0.0f, 1, 1);
    HostLog log (*processor);
    const auto handle = editor->getHandlePosition (0);

    // To the middle of the inner rectangle and a quarter from its top.
    dragThrough (*editor, { handle, { handle.x + 10.0f, handle.y }, { 206.0f, 56.0f } });

    EXPECT_NEAR (floatParameter ("highpass_filter_freq")->get(), 20.0f * std::sqrt (1000.0f), 0.05f);
    EXPECT_NEAR (floatParameter ("highpass_filter_shape")->get(), 50.0f, 0.01f);
    const std::vector<std::string> expected { "b:highpass_filter_freq", "b:highpass_filter_shape",
                                              "e:highpass_filter_freq", "e:highpass_filter_shape" };
    EXPECT_EQ (log.gestures(), expected);

    // Beyond the rectangle the values pin at the ends; past the low-pass handle it is pushed along.
    log.clear();
    const auto again = editor->getHandlePosition (0);
    dragThrough (*editor, { again, { 900.0f, 900.0f } });
    EXPECT_NEAR (floatParameter ("highpass_filter_freq")->get(), 20000.0f, 0.5f);
    EXPECT_NEAR (floatParameter ("highpass_filter_shape")->get(), -100.0f, 1e-3f);
    EXPECT_NEAR (floatParameter ("lowpass_filter_freq")->get(), 20000.0f, 0.5f);
}

TEST_F (FilterEditorTest, DraggingTheBackgroundMovesBothFrequencies)
{
    setFilter (100.0f, 5000.0f, 0.0f, 0.0f, 1, 1);
    HostLog log (*processor);

    const juce::Point<float> press (300.0f, 190.0f);
    ASSERT_EQ (editor->handleAt (press), -1);
    editor->mouseDown (mouseAt (*editor, press));
    const auto offset = editor->dragOffset;

    // Middle of the top edge: the whole range around 632.46 Hz.
    editor->mouseDrag (mouseAt (*editor, juce::Point<float> (206.0f, 6.0f) + offset));
    EXPECT_NEAR (floatParameter ("highpass_filter_freq")->get(), 20.0f, 0.01f);
    EXPECT_NEAR (floatParameter ("lowpass_filter_freq")->get(), 20000.0f, 0.5f);

    // Bottom edge: both at the centre.
    editor->mouseDrag (mouseAt (*editor, juce::Point<float> (206.0f, 206.0f) + offset));
    EXPECT_NEAR (floatParameter ("highpass_filter_freq")->get(), 632.46f, 0.05f);
    EXPECT_NEAR (floatParameter ("lowpass_filter_freq")->get(), 632.46f, 0.05f);
    editor->mouseUp (mouseAt (*editor, juce::Point<float> (206.0f, 206.0f) + offset));

    const std::vector<std::string> expected { "b:highpass_filter_freq", "b:highpass_filter_shape",
                                              "b:lowpass_filter_freq", "b:lowpass_filter_shape",
                                              "e:highpass_filter_freq", "e:highpass_filter_shape",
                                              "e:lowpass_filter_freq", "e:lowpass_filter_shape" };
    EXPECT_EQ (log.gestures(), expected);
    EXPECT_NEAR (floatParameter ("highpass_filter_shape")->get(), 0.0f, 1e-4f);
}

TEST_F (FilterEditorTest, AltClickResetsFrequenciesAndShapesButNotModes)
{
    setFilter (300.0f, 3000.0f, 40.0f, -40.0f, 2, 3);
    HostLog log (*processor);
    editor->mouseDown (mouseAt (*editor, { 50.0f, 50.0f }, juce::ModifierKeys::altModifier));
    editor->mouseUp (mouseAt (*editor, { 50.0f, 50.0f }, juce::ModifierKeys::altModifier));

    const std::vector<std::string> expected { "b:highpass_filter_freq", "e:highpass_filter_freq", "b:lowpass_filter_freq", "e:lowpass_filter_freq",
                                              "b:highpass_filter_shape", "e:highpass_filter_shape", "b:lowpass_filter_shape", "e:lowpass_filter_shape" };
    EXPECT_EQ (log.gestures(), expected);
    for (const char* id : { "highpass_filter_freq", "lowpass_filter_freq", "highpass_filter_shape", "lowpass_filter_shape" })
        EXPECT_NEAR (floatParameter (id)->get(), floatParameter (id)->getDefaultPlainValue(), 0.01f) << id;
    EXPECT_EQ (choiceParameter ("highpass_filter_active")->getIndex(), 2);
    EXPECT_EQ (choiceParameter ("lowpass_filter_active")->getIndex(), 3);
    EXPECT_TRUE (editor->draggedHandles.empty());
}

TEST_F (FilterEditorTest, OverlappingHandlesGiveTheLowPassHandleAndAnEmptyPlotIgnoresDrags)
{
    setFilter (1000.0f, 1000.0f, 20.0f, 20.0f, 0, 0);
    const auto p = editor->getHandlePosition (1);
    EXPECT_EQ (editor->handleAt (p), 1);
    editor->mouseMove (mouseAt (*editor, p));
    EXPECT_EQ (editor->hoveredHandle, 1);

    editor->setSize (10, 10);
    HostLog log (*processor);
    dragThrough (*editor, { { 5.0f, 5.0f }, { 8.0f, 1.0f } });
    EXPECT_FALSE (log.anyNonFinite());
    EXPECT_NEAR (floatParameter ("highpass_filter_freq")->get(), 1000.0f, 0.01f);
    paintToImage (*editor);
}

TEST_F (FilterEditorTest, ParameterChangesRedesignOnceAsynchronously)
{
    setFilter (100.0f, 5000.0f, 0.0f, 0.0f, 1, 1);
    const auto before = editor->plot.response[200];
    set ("highpass_filter_active", 2.0f);
    set ("highpass_filter_shape", 100.0f);
    EXPECT_EQ (editor->plot.response[200], before);
    pumpMessagesUntil ([&] { return editor->plot.response[200] != before; }, 1000);
    EXPECT_NE (editor->plot.response[200], before);
}
