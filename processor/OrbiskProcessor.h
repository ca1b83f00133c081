#pragma once

#include "processor/OrbiskAudioGraph.h"
#include "processor/OrbiskProductParameters.h"
#include "processor/VelnorAudioProcessor.h"

#include <atomic>

/** The Orbisk plug-in processor: block processing (tempo, clear, bypass, behaviour changes)
    and the product's parameter locks and state migration, on top of the product's parameters
    (made from the parameter table) and the audio graph of the stereo mixing delay that reads
    them. Both are bases, so that they exist before the framework's parameter state and go
    after it, and callers keep reaching every parameter, node and meter by its own name.
*/
class OrbiskProcessor : public VelnorAudioProcessor,
                        public OrbiskProductParameters,
                        public OrbiskAudioGraph
{
public:
    OrbiskProcessor();
    ~OrbiskProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The product editor lives in a layer above this one, which registers how to build it
    // (the plug-in entry does so first); without a factory the host gets a generic editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (OrbiskProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Restores the state, then turns a legacy filter centre and width (when both came with
    // it and the tone lock is off) into the high-pass and low-pass frequencies.
    void setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat) override;
    // The lock switches, "buss" and "clear", then the mix, echo and tone groups.
    bool isParameterLocked (const juce::String& parameterId) override;
    // The "buss" rule and the migrations of states written by older versions.
    void restoreParameterValue (juce::RangedAudioParameter& parameter, float plainValue,
                                const juce::var& currentState, const juce::var& restoredState) override;
    // Keeps "filter_center_freq" and "filter_width" of states that still carry them.
    void captureLegacyParameter (const juce::String& parameterId, float value) override;
    void stateRestored() override;

public:
    // Delay behaviour of the current block and of the last graph reset (audio thread; a
    // restore may set both from the message thread).
    std::atomic<int> currentDelayType { 0 };
    std::atomic<int> lastDelayType { 0 };

    // "active" was on at the end of the previous block (audio thread).
    bool wasActive = false;

    // Rest on silence (on by default): after the input and every tail have stayed below
    // -140 dBFS for longer than the longest delay line, blocks of silent input give exact
    // zeros without running the graph, which goes on from where it paused on the first loud
    // sample. Off, every block runs through the graph (message thread, before playing).
    void setSilenceRestEnabled (bool enabled) noexcept { silenceRestEnabled = enabled; }
    bool isResting() const noexcept { return silenceRest.isResting(); }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout connectGraphAndCreateLayout();

    // A single input (or output) channel is carried in both halves of every frame, so its
    // meters show the sum. Set at prepare; read by the meters' channel maps.
    bool inputMetersSum = false;
    bool outputMetersSum = false;

    vlx::SilenceRest silenceRest;
    bool silenceRestEnabled = true;

public:
    juce::AudioProcessorValueTreeState parameterState;

    // The last tempo the host reported, in bpm; shown by the editor, never used for audio.
    std::atomic<float> hostTempo { 120.0f };

    float legacyFilterCentre = 0.0f;
    bool legacyFilterCentreSeen = false;
    float legacyFilterWidth = 0.0f;
    bool legacyFilterWidthSeen = false;

private:
    void applyLegacyFilter();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskProcessor)
};
