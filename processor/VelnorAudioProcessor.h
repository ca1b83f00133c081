#pragma once

#include "presets/VelnorPresetHost.h"
#include "processor/ManagedOpenGLProcessor.h"
#include "processor/VelnorVersionChecker.h"
#include "state/VelnorPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

class VelnorPresetManager;
class VelnorParameterBool;
class VelnorParameterChoice;
class VelnorParameterFloat;
class MidiMappings;

// Product-independent base of the plug-in processor: the six global parameters, the
// settings file and per-instance property sets, the undo manager, the preset manager, the
// version check, the state lock and the action messages for the editor. The product class
// adds its parameters (after addGlobalParameters), its audio graph and block processing.
class VelnorAudioProcessor : public VelnorPresetHost,
                             public ManagedOpenGLProcessor,
                             public juce::ActionBroadcaster,
                             public juce::AudioProcessorListener
{
public:
    VelnorAudioProcessor (const juce::String& productName, const BusesProperties& busesProperties);
    ~VelnorAudioProcessor() override;

    //==============================================================================
    // Virtual operations of the family, in slot order.

    // "useOGL" >= 0.5. Read once per editor, on the message thread.
    bool shouldUseOpenGL() override;

    // Moves the six global parameters, in host order, into the layout. Call once, before
    // the product adds its own parameters.
    virtual void addGlobalParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout);

    virtual bool hasSidechainState() { return false; }
    virtual bool getSidechainState() { return false; }
    virtual void setSidechainState (bool) {}

    // The product's user guide in its data folder, or the expected file when none exists.
    virtual juce::File getUserGuideFile();

    // {"plugin_id", "plugin_version", then id -> plain value in host order}, under stateLock.
    juce::var getProcessorState() override;

    // Applies a processor state under stateLock: parameters the state names are set, those
    // it lacks return to their defaults, other keys go to the legacy hooks; locked ids are
    // left alone when respectLocks is set. Clears the undo history, tells the host and sends
    // "processor_state_restored".
    void setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat) override;

    // Whether presets and comparison slots must leave the parameter alone. Any thread; only
    // reads parameter values.
    bool isParameterLocked (const juce::String& parameterId) override;

    virtual juce::var getParameterValues (const juce::AudioProcessorParameterGroup& group);
    virtual void restoreParameterValue (juce::RangedAudioParameter& parameter, float plainValue,
                                        const juce::var& currentState, const juce::var& restoredState);
    virtual void resetParameterToDefault (juce::RangedAudioParameter& parameter, const juce::var& currentState,
                                          const juce::var& restoredState, bool respectLocks);
    virtual void restoreLegacyParameter (const juce::String& parameterId, float value);
    virtual void captureLegacyParameter (const juce::String& parameterId, float value);
    virtual void stateRestored() {}

    // Sends "color_scheme_changed" / "ui_scale_changed". On the audio thread it only sets a
    // flag that the message thread turns into the message: no lock, no allocation there.
    void audioProcessorParameterChanged (juce::AudioProcessor* processor, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    //==============================================================================
    // This product keeps no MIDI-controller mappings: the preset store writes null.
    juce::var getMidiMappings() override;
    void setMidiMappings (const juce::var& mappings, bool restore) override;

    juce::AudioProcessor& getAudioProcessor() noexcept override { return *this; }

    // The host state block: the processor state, the preset name and the per-instance
    // properties as JSON text. Host's thread, under stateLock. A block that is empty,
    // malformed, oversized or foreign restores nothing and keeps the current sound.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A single, nameless program.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    // The product's data folder: the folder productName inside getMakerFolder().
    juce::File getProductFolder() const;

    // The plug-in's four-character code ("obk4") and version text, as the build declares them.
    static juce::String getPluginCode();
    static juce::String getPluginVersion();

    VelnorPresetManager& getPresetManager() noexcept { return *presetManager; }
    VelnorVersionChecker& getVersionChecker() noexcept { return versionChecker; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    //==============================================================================
    // Sets a normalised value inside a change gesture and tells the host.
    static void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue);

    // Members, in construction order. productName, stateLock, stateProperties (hostProperties)
    // and transientProperties belong to the VelnorPresetHost base and outlive them all.
    juce::UndoManager undoManager { 30000, 30 };

    // Persistent per-product settings (".properties" in the product folder), message thread.
    juce::PropertiesFile settingsFile;

    std::unique_ptr<VelnorPresetManager> presetManager;
    VelnorVersionChecker versionChecker;

    // The global parameters; owned by the framework's parameter tree once added.
    VelnorParameterBool* active = nullptr;
    VelnorParameterBool* useOGL = nullptr;
    VelnorParameterBool* showmeters = nullptr;
    VelnorParameterFloat* meterbrightness = nullptr;
    VelnorParameterChoice* colorscheme = nullptr;
    VelnorParameterFloat* uiscale = nullptr;

    // Always null in this product; handed to the editor's pages as they are built.
    MidiMappings* midiMappings = nullptr;

private:
    class MessageRelay;

    void createGlobalParameters();
    void restoreProperties (const juce::var& xmlText);

    // Global parameters until addGlobalParameters hands them to the layout.
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> pendingGlobalParameters;

    std::unique_ptr<MessageRelay> messageRelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorAudioProcessor)
};
