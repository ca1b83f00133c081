#pragma once

#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"

#include "processor/OrbiskProcessor.h"
#include "ui/ManagedTimerSource.h"
#include "pages/main/OrbiskLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

// True when the framework sees a display; under CI a missing display is a failure.
inline bool requireDisplay()
{
    if (! juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return true;
    if (std::getenv ("CI") != nullptr)
        ADD_FAILURE() << "no display under CI";
    return false;
}

#define REQUIRE_DISPLAY() \
    if (! requireDisplay()) GTEST_SKIP() << "no display"

inline juce::RangedAudioParameter& parameterById (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return *ranged;

    ADD_FAILURE() << "no parameter " << id;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

inline float plainValue (juce::AudioProcessor& p, const juce::String& id)
{
    auto& parameter = parameterById (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Sets a plain value as a host does: normalised, listeners told.
inline void setPlain (juce::AudioProcessor& p, const juce::String& id, float value)
{
    auto& parameter = parameterById (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

// A real processor in redirected folders, a timer source and the product look and feel,
// torn down in the right order.
class PageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        beforeProcessor();
        processor = std::make_unique<OrbiskProcessor>();
        lookAndFeel = std::make_unique<OrbiskLookAndFeel> (processor->uiscale);
    }

    // Runs in the redirected folders before the processor is built.
    virtual void beforeProcessor() {}

    ~PageFixture() override
    {
        timerSource.reset();
        lookAndFeel.reset();
        processor.reset();
        pumpMessagesFor (20);
    }

    void setScale (float scale) { setPlain (*processor, "uiscale", scale); }

    RedirectedFolders folders;
    std::unique_ptr<OrbiskProcessor> processor;
    std::unique_ptr<ManagedTimerSource> timerSource = std::make_unique<ManagedTimerSource>();
    std::unique_ptr<OrbiskLookAndFeel> lookAndFeel;
};
