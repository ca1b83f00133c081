#include "pages/presets/PresetSaver.h"
#include "presets/ManagerTestSupport.h"
#include "processor/OrbiskProcessor.h"

// Saving through the save page's path and loading the file back gives every parameter of the
// product exactly the value it had.
TEST (PresetRoundTrip, EveryParameterComesBackEqual)
{
    RedirectedFolders folders;
    auto processor = std::make_unique<OrbiskProcessor>();
    auto& manager = processor->getPresetManager();
    ASSERT_TRUE (waitForScan (manager));

    const auto seed = 20261214u;
    juce::Random random (seed);
    std::vector<juce::RangedAudioParameter*> parameters;
    for (auto* p : processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            parameters.push_back (ranged);

    ASSERT_EQ (parameters.size(), 66u);

    for (auto* p : parameters)
    {
        // The buss switch would pull "dry" down on the load; the locks would keep old values.
        const auto id = p->getParameterID();
        const bool keepOff = id == "buss" || id.endsWith ("_lock");
        auto value = keepOff ? 0.0f : random.nextFloat();

        // Switches and choices hold only their steps.
        if (const auto steps = p->getNumSteps(); steps > 1 && steps < 1000)
            value = std::round (value * (float) (steps - 1)) / (float) (steps - 1);

        p->setValueNotifyingHost (value);
    }

    std::map<juce::String, float> saved;
    for (auto* p : parameters)
        saved[p->getParameterID()] = p->getValue();

    PresetSaver saver (*processor);
    juce::File target;
    ASSERT_TRUE (saver.getUserTarget ("Round Trip", target).wasOk());
    ASSERT_TRUE (saver.save (target, { "Ann", "", "Pad", { "Wide" }, "", false }).wasOk());

    for (auto* p : parameters)
        p->setValueNotifyingHost (p->getDefaultValue());

    const auto reread = PresetPtr (Preset::fromFile (target, manager.getHasher(), manager.getPresetValidator()));
    ASSERT_TRUE (manager.loadPreset (reread, false, false).wasOk());

    for (auto* p : parameters)
        EXPECT_FLOAT_EQ (p->getValue(), saved[p->getParameterID()]) << p->getParameterID() << " (seed " << seed << ")";

    processor.reset();
    pumpMessagesFor (20);
}
