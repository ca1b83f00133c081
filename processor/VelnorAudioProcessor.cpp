#include "processor/VelnorAudioProcessor.h"

#include "state/JsonHelpers.h"
#include "presets/VelnorPresetManager.h"
#include "state/HostStateBlock.h"
#include "state/StateJsonReader.h"
#include "state/VelnorIds.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "state/VelnorPaths.h"

#include <cmath>
#include <unordered_map>

namespace
{
constexpr int colourSchemeChangedBit = 1;
constexpr int uiScaleChangedBit = 2;

// Key of the preset browser's filter in stateProperties.

// Polling interval for parameter messages raised off the message thread.
constexpr int relayIntervalMs = 50;

juce::File productFolderFor (const juce::String& productName)
{
    return getMakerFolder().getChildFile (productName);
}

float clampUnit (float value)
{
    return value >= 0.0f ? juce::jmin (value, 1.0f) : 0.0f;   // NaN gives 0
}

} // namespace

// Turns parameter changes reported off the message thread into action messages. The
// reporting thread only sets bits; the message thread's timer sends the messages.
class VelnorAudioProcessor::MessageRelay : private juce::Timer
{
public:
    explicit MessageRelay (VelnorAudioProcessor& p) : owner (p) { startTimer (relayIntervalMs); }
    ~MessageRelay() override { stopTimer(); }

    void post (int bit) noexcept { pending.fetch_or (bit, std::memory_order_release); }

private:
    void timerCallback() override
    {
        const auto bits = pending.exchange (0, std::memory_order_acquire);
        if ((bits & colourSchemeChangedBit) != 0)
            owner.sendActionMessage (VelnorIds::colorSchemeChanged);
        if ((bits & uiScaleChangedBit) != 0)
            owner.sendActionMessage (VelnorIds::uiScaleChanged);
    }

    VelnorAudioProcessor& owner;
    std::atomic<int> pending { 0 };
};

VelnorAudioProcessor::VelnorAudioProcessor (const juce::String& name, const BusesProperties& busesProperties)
    : VelnorPresetHost (name),
      ManagedOpenGLProcessor (busesProperties),
      settingsFile (productFolderFor (name).getChildFile (".properties"), juce::PropertiesFile::Options()),
      presetManager (std::make_unique<VelnorPresetManager> (*this,
                                                            productFolderFor (name).getChildFile ("Presets"),
                                                            std::make_unique<Preset::IdValidator> (getPluginCode()),
                                                            std::make_unique<Preset::IdValidator> (getPluginCode()),
                                                            std::make_unique<Preset::XxHasher>())),
      versionChecker (name, getPluginVersion(), wrapperType,
                      settingsFile.getValue (VelnorIds::versionServicePrimary),
                      settingsFile.getValue (VelnorIds::versionServiceFallback))
{
    // The manager's first snapshot holds only the plug-in id and version: no parameter yet.
    presetManager->initialise();

    addListener (this);
    messageRelay = std::make_unique<MessageRelay> (*this);

    createGlobalParameters();

    versionChecker.startThread();
}

VelnorAudioProcessor::~VelnorAudioProcessor()
{
    removeAllActionListeners();
    messageRelay.reset();
    removeListener (this);

    // Both threads stop before the state lock goes: the version check first, then the
    // preset manager's scan.
    versionChecker.signalThreadShouldExit();
    presetManager.reset();
}

void VelnorAudioProcessor::createGlobalParameters()
{
    auto activeParameter = std::make_unique<VelnorParameterBool> (juce::ParameterID { VelnorIds::active, 1 }, "Active", true);
    auto openGLParameter = std::make_unique<VelnorParameterBool> (juce::ParameterID { VelnorIds::useOGL, 1 }, "Use OpenGL", false);
    auto metersParameter = std::make_unique<VelnorParameterBool> (juce::ParameterID { VelnorIds::showMeters, 1 }, "Show Meters", true);
    auto brightnessParameter = std::make_unique<VelnorParameterFloat> (juce::ParameterID { VelnorIds::meterBrightness, 1 },
                                                                       "Animation Brightness", 0.0f, 100.0f, 100.0f, "%", 1.0f, false);
    auto schemeParameter = std::make_unique<VelnorParameterChoice> (juce::ParameterID { VelnorIds::colorScheme, 1 }, "Color Scheme",
                                                                    juce::StringArray { "VELNOR", "MODERN", "BRAVOLT" }, 1);
    auto scaleParameter = std::make_unique<VelnorParameterFloat> (juce::ParameterID { VelnorIds::uiScale, 1 },
                                                                  "UI Scale", 0.5f, 4.0f, 1.0f, juce::String(), 1.0f, false);

    active = activeParameter.get();
    useOGL = openGLParameter.get();
    showmeters = metersParameter.get();
    meterbrightness = brightnessParameter.get();
    colorscheme = schemeParameter.get();
    uiscale = scaleParameter.get();

    pendingGlobalParameters.push_back (std::move (activeParameter));
    pendingGlobalParameters.push_back (std::move (openGLParameter));
    pendingGlobalParameters.push_back (std::move (metersParameter));
    pendingGlobalParameters.push_back (std::move (brightnessParameter));
    pendingGlobalParameters.push_back (std::move (schemeParameter));
    pendingGlobalParameters.push_back (std::move (scaleParameter));
}

void VelnorAudioProcessor::addGlobalParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    jassert (! pendingGlobalParameters.empty());   // handed over once

    for (auto& parameter : pendingGlobalParameters)
        layout.add (std::move (parameter));

    pendingGlobalParameters.clear();
}

bool VelnorAudioProcessor::shouldUseOpenGL()
{
    return useOGL != nullptr && useOGL->getValue() >= 0.5f;
}

juce::File VelnorAudioProcessor::getProductFolder() const
{
    return productFolderFor (productName);
}

juce::String VelnorAudioProcessor::getPluginCode()
{
    const auto code = static_cast<juce::uint32> (JucePlugin_PluginCode);
    const char text[] = { static_cast<char> ((code >> 24) & 0xff), static_cast<char> ((code >> 16) & 0xff),
                          static_cast<char> ((code >> 8) & 0xff), static_cast<char> (code & 0xff), 0 };
    return juce::String (text);
}

juce::String VelnorAudioProcessor::getPluginVersion()
{
    return JucePlugin_VersionString;
}

juce::File VelnorAudioProcessor::getUserGuideFile()
{
    const auto folder = getProductFolder();
    const auto ownGuide = folder.getChildFile (productName + " User Guide.pdf");

    if (ownGuide.existsAsFile())
        return ownGuide;

    const auto others = folder.findChildFiles (juce::File::findFiles, false, "*User Guide.pdf");
    if (! others.isEmpty())
        return others.getFirst();

    return ownGuide;
}

//==============================================================================
juce::var VelnorAudioProcessor::getParameterValues (const juce::AudioProcessorParameterGroup& group)
{
    juce::var values (new juce::DynamicObject());

    for (auto* parameter : group.getParameters (true))
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            setJsonProperty (values, ranged->getParameterID(),
                             static_cast<double> (ranged->convertFrom0to1 (ranged->getValue())));

    return values;
}

juce::var VelnorAudioProcessor::getProcessorState()
{
    const juce::ScopedLock lock (stateLock);

    juce::var state (new juce::DynamicObject());
    setJsonProperty (state, PresetKeys::pluginId, getPluginCode());
    setJsonProperty (state, VelnorIds::pluginVersion, getPluginVersion());

    const auto values = getParameterValues (getParameterTree());
    for (const auto& property : values.getDynamicObject()->getProperties())
        setJsonProperty (state, property.name.toString(), property.value);

    return state;
}

void VelnorAudioProcessor::setProcessorState (const juce::var& state, bool respectLocks, bool legacyFormat)
{
    const juce::ScopedLock lock (stateLock);

    const auto currentState = cloneJsonObject (getProcessorState());
    const auto restoredState = cloneJsonObject (state);

    std::unordered_map<juce::String, juce::RangedAudioParameter*> parametersById;
    for (auto* parameter : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parametersById[ranged->getParameterID()] = ranged;

    const auto find = [&] (const juce::String& id) -> juce::RangedAudioParameter*
    {
        const auto it = parametersById.find (id);
        return it != parametersById.end() ? it->second : nullptr;
    };

    const auto& current = currentState.getDynamicObject()->getProperties();
    const auto& restored = restoredState.getDynamicObject()->getProperties();

    for (const auto& property : current)
        if (! restored.contains (property.name))
            if (auto* parameter = find (property.name.toString()))
                resetParameterToDefault (*parameter, currentState, restoredState, respectLocks);

    for (const auto& property : restored)
    {
        const auto id = property.name.toString();
        if (find (id) != nullptr || (respectLocks && isParameterLocked (id)))
            continue;

        const auto value = StateJsonReader::toFloat (property.value);
        if (legacyFormat)
            restoreLegacyParameter (id, value);
        else
            captureLegacyParameter (id, value);
    }

    for (const auto& property : restored)
    {
        const auto id = property.name.toString();
        auto* parameter = find (id);
        if (parameter == nullptr || (respectLocks && isParameterLocked (id)))
            continue;

        auto plainValue = StateJsonReader::toFloat (property.value);
        if (legacyFormat)
        {
            const auto& legacyRange = [&]() -> const juce::NormalisableRange<float>&
            {
                if (auto* velnorParameter = dynamic_cast<VelnorParameter*> (parameter))
                    return velnorParameter->getLegacyRange();
                return parameter->getNormalisableRange();
            }();
            plainValue = legacyRange.convertFrom0to1 (clampUnit (plainValue));
        }

        restoreParameterValue (*parameter, plainValue, currentState, restoredState);
    }

    stateRestored();
    undoManager.clearUndoHistory();
    updateHostDisplay();
    sendActionMessage (VelnorIds::processorStateRestored);
}

bool VelnorAudioProcessor::isParameterLocked (const juce::String& parameterId)
{
    return parameterId == VelnorIds::active
        || parameterId == VelnorIds::useOGL
        || parameterId == VelnorIds::showMeters
        || parameterId == VelnorIds::legacyMeters
        || parameterId == VelnorIds::colorScheme
        || parameterId == VelnorIds::uiScale
        || parameterId == VelnorIds::meterBrightness;
}

void VelnorAudioProcessor::setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    if (auto* velnorParameter = dynamic_cast<VelnorParameter*> (&parameter))
    {
        velnorParameter->setValueWithGesture (normalisedValue);
        return;
    }

    parameter.beginChangeGesture();
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
    parameter.endChangeGesture();
}

void VelnorAudioProcessor::restoreParameterValue (juce::RangedAudioParameter& parameter, float plainValue,
                                                  const juce::var&, const juce::var&)
{
    // Clamped first so that snapping and custom conversions only ever see legal numbers.
    const auto& range = parameter.getNormalisableRange();
    plainValue = std::isnan (plainValue) ? range.start : juce::jlimit (range.start, range.end, plainValue);
    setWithGesture (parameter, parameter.convertTo0to1 (plainValue));
}

void VelnorAudioProcessor::resetParameterToDefault (juce::RangedAudioParameter& parameter, const juce::var&,
                                                    const juce::var&, bool respectLocks)
{
    if (respectLocks && isParameterLocked (parameter.getParameterID()))
        return;

    setWithGesture (parameter, parameter.getDefaultValue());
}

void VelnorAudioProcessor::restoreLegacyParameter (const juce::String& parameterId, float value)
{
    // Older states kept the OpenGL switch as "meters"; set without a host notification.
    if (parameterId == VelnorIds::legacyMeters && useOGL != nullptr)
        useOGL->setValue (useOGL->convertTo0to1 (clampUnit (value)));
}

void VelnorAudioProcessor::captureLegacyParameter (const juce::String&, float)
{
}

//==============================================================================
void VelnorAudioProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    int bit = 0;
    if (colorscheme != nullptr && parameterIndex == colorscheme->getParameterIndex())
        bit = colourSchemeChangedBit;
    else if (uiscale != nullptr && parameterIndex == uiscale->getParameterIndex())
        bit = uiScaleChangedBit;

    if (bit == 0)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        sendActionMessage (bit == colourSchemeChangedBit ? VelnorIds::colorSchemeChanged : VelnorIds::uiScaleChanged);
    else if (messageRelay != nullptr)
        messageRelay->post (bit);
}

//==============================================================================
void VelnorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);

    juce::var state (new juce::DynamicObject());
    setJsonProperty (state, PresetKeys::processorState, getProcessorState());
    setJsonProperty (state, PresetKeys::midiMappings, getMidiMappings());

    if (const auto current = presetManager->getCurrentPreset(); current != nullptr)
        setJsonProperty (state, VelnorIds::presetName, current->file.getFileNameWithoutExtension());
    else if (presetManager->getRestoredPresetName().isNotEmpty())
        setJsonProperty (state, VelnorIds::presetName, presetManager->getCurrentPresetName());

    if (hasSidechainState())
        setJsonProperty (state, VelnorIds::sidechain, getSidechainState());

    const auto xml = stateProperties.createXml ("properties");
    setJsonProperty (state, VelnorIds::properties, xml->toString());
    setJsonProperty (state, VelnorIds::dawMappings, juce::var (juce::Array<juce::var>()));

    HostStateBlock::write (state, destData);
}

void VelnorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const juce::ScopedLock lock (stateLock);

    const auto fail = [] (const juce::String& reason)
    {
        juce::Logger::writeToLog ("Host state not restored: " + reason);
    };

    juce::String error;
    const auto state = HostStateBlock::read (data, sizeInBytes, error);
    if (state.getDynamicObject() == nullptr)
        return fail (error);

    const auto code = getPluginCode();
    const auto* object = state.getDynamicObject();

    if (object->hasProperty (PresetKeys::processorState))
    {
        const auto processorState = object->getProperty (PresetKeys::processorState);

        // Applying a non-object would reset every parameter: refused like a damaged block.
        if (processorState.getDynamicObject() == nullptr)
            return fail ("processor state is not an object");

        const auto pluginId = getJsonProperty (processorState, PresetKeys::pluginId);
        if (! pluginId.isVoid() && pluginId.toString() != code)
            return fail ("processor state of another plug-in");

        setProcessorState (processorState, false, false);
    }
    else if (getJsonProperty (state, PresetKeys::legacyPluginId).toString() == code)
    {
        setProcessorState (state, false, true);
    }
    else
    {
        return fail ("no state of this plug-in");
    }

    presetManager->sendActionMessage (VelnorIds::refreshPreset);

    if (object->hasProperty (PresetKeys::midiMappings))
        setMidiMappings (object->getProperty (PresetKeys::midiMappings), false);

    if (object->hasProperty (VelnorIds::presetName))
        presetManager->setRestoredPresetName (StateJsonReader::toText (object->getProperty (VelnorIds::presetName)));

    if (object->hasProperty (VelnorIds::sidechain))
        setSidechainState (StateJsonReader::toBool (object->getProperty (VelnorIds::sidechain)));

    if (object->hasProperty (VelnorIds::properties))
        restoreProperties (object->getProperty (VelnorIds::properties));

    // "dawm" carries nothing this plug-in uses.

    presetManager->sendActionMessage (VelnorIds::resetSlots);
}

void VelnorAudioProcessor::restoreProperties (const juce::var& xmlText)
{
    juce::String error;
    const auto xml = xmlText.isString() ? HostStateBlock::parsePropertiesXml (xmlText.toString(), error) : nullptr;

    if (xml == nullptr)
    {
        // A damaged document counts as one without values; the filter stays as it is.
        juce::Logger::writeToLog ("Host state properties not restored: " + (error.isEmpty() ? juce::String ("not a text") : error));
        stateProperties.clear();
        return;
    }

    stateProperties.restoreFromXml (*xml);

    presetManager->restoreFilterState();
}

//==============================================================================
juce::var VelnorAudioProcessor::getMidiMappings()
{
    return {};
}

void VelnorAudioProcessor::setMidiMappings (const juce::var&, bool)
{
    const juce::ScopedLock lock (stateLock);
}
