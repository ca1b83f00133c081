#include "support/MessagePump.h"
#include "support/TestVelnorProcessor.h"

#include "presets/VelnorPresetManager.h"
#include "state/HostStateBlock.h"
#include "processor/OrbiskProcessor.h"
#include "state/StateJsonWriter.h"
#include "state/VelnorIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// Golden blocks live in tests/data/host-state/<product>-defaults.json (the text without its
// zero padding). After a deliberate change to the state layout or the parameter set,
// regenerate them with
//   ORBISK_REGENERATE_GOLDEN=1 build/tests/orbisk_processor_tests --gtest_filter='HostState/*.DefaultBlockMatchesTheGoldenFile'
// and review the diff.

namespace
{
struct TestProductTraits
{
    using Processor = TestVelnorProcessor;
    static constexpr const char* goldenName = "TestProduct";
    static constexpr const char* legacyId = "gain";     // -60..12 dB, skewed
    static constexpr float legacyHalfway = -24.0f;
};

struct OrbiskTraits
{
    using Processor = OrbiskProcessor;
    static constexpr const char* goldenName = "Orbisk";
    static constexpr const char* legacyId = "dry";      // -100..0 dB, skewed
    static constexpr float legacyHalfway = -50.0f;
};

// Records the three restore messages, from the processor and from the preset manager.
struct RestoreMessages : juce::ActionListener
{
    void actionListenerCallback (const juce::String& message) override
    {
        if (message == VelnorIds::processorStateRestored || message == VelnorIds::refreshPreset || message == VelnorIds::resetSlots)
            messages.add (message);
    }

    juce::StringArray messages;
};

juce::MemoryBlock blockOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

// A normalised value clearly away from the default that the parameter can hold.
float awayFromDefault (const juce::RangedAudioParameter& parameter)
{
    const auto d = parameter.getDefaultValue();
    const auto steps = parameter.getNumSteps();

    if (parameter.isDiscrete() && steps > 1 && steps < 1000)
    {
        const auto index = juce::roundToInt (d * static_cast<float> (steps - 1));
        return static_cast<float> ((index + 1) % steps) / static_cast<float> (steps - 1);
    }

    return d < 0.5f ? d + 0.3f : d - 0.3f;
}

template <typename Traits>
class HostState : public ::testing::Test
{
protected:
    using Processor = typename Traits::Processor;

    void TearDown() override
    {
        for (auto& p : processors)
            p.reset();
        pumpMessagesFor (20);
    }

    Processor& make()
    {
        processors.push_back (std::make_unique<Processor>());
        pumpMessagesFor (20);
        return *processors.back();
    }

    static juce::MemoryBlock save (Processor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static void restore (Processor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    static std::vector<float> values (Processor& p)
    {
        std::vector<float> result;
        for (auto* parameter : p.getParameters())
            result.push_back (parameter->getValue());
        return result;
    }

    static juce::String idOf (juce::AudioProcessorParameter* parameter)
    {
        return dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID();
    }

    static juce::String textOf (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto length = std::find (bytes, bytes + block.getSize(), '\0') - bytes;
        return juce::String::fromUTF8 (bytes, static_cast<int> (length));
    }

    RedirectedFolders folders;
    std::vector<std::unique_ptr<Processor>> processors;
};

using Products = ::testing::Types<TestProductTraits, OrbiskTraits>;
TYPED_TEST_SUITE (HostState, Products);
} // namespace

TYPED_TEST (HostState, DefaultBlockMatchesTheGoldenFile)
{
    auto& p = this->make();
    const auto block = this->save (p);
    const auto text = this->textOf (block);

    // Padding: max(1000, text length) bytes, zero after the text.
    ASSERT_EQ (block.getSize(), std::max<size_t> (1000, text.getNumBytesAsUTF8()));
    for (auto i = text.getNumBytesAsUTF8(); i < block.getSize(); ++i)
        ASSERT_EQ (block[i], 0) << "byte " << i;

    EXPECT_TRUE (text.startsWith ("{\r\n  \"processor_state\": {\r\n    \"plugin_id\": \"obk4\",\r\n    \"plugin_version\": \""));
    EXPECT_TRUE (text.contains ("\r\n  \"midi_mappings\": null,\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  \"dawm\": []\r\n}"));
    EXPECT_TRUE (text.contains ("\"active\": 1.0,\r\n    \"useOGL\": 0.0,\r\n    \"showmeters\": 1.0,\r\n"
                                "    \"meterbrightness\": 100.0,\r\n    \"colorscheme\": 1.0,\r\n    \"uiscale\": 1.0"));
    EXPECT_FALSE (text.contains ("\"schn\""));
    EXPECT_FALSE (text.contains ("\"preset_name\""));
    EXPECT_EQ (text.indexOf ("\n"), text.indexOf ("\r\n") + 1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line break is CR LF";
    EXPECT_FALSE (text.endsWith ("\n"));

    const auto golden = juce::File (ORBISK_TEST_DATA_DIR).getChildFile ("host-state").getChildFile (juce::String (TypeParam::goldenName) + "-defaults.json");

    if (std::getenv ("ORBISK_REGENERATE_GOLDEN") != nullptr)
    {
        golden.getParentDirectory().createDirectory();
        ASSERT_TRUE (golden.replaceWithData (block.getData(), text.getNumBytesAsUTF8()));
        GTEST_SKIP() << "wrote " << golden.getFullPathName();
    }

    juce::MemoryBlock expected;
    ASSERT_TRUE (golden.loadFileAsData (expected)) << "missing " << golden.getFullPathName();
    ASSERT_EQ (text.toStdString(), expected.toString().toStdString());
}

TYPED_TEST (HostState, EveryParameterPropertyAndPresetNameSurvivesARoundTrip)
{
    auto& source = this->make();

    for (auto* parameter : source.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        // "buss" forces the dry levels in a restore; it has its own rule and stays off here.
        if (ranged.getParameterID() != "buss")
            ranged.setValueNotifyingHost (awayFromDefault (ranged));
    }

    for (auto* parameter : source.getParameters())
    {
        if (this->idOf (parameter) != "buss")
        {
            EXPECT_NE (parameter->getValue(), parameter->getDefaultValue()) << this->idOf (parameter) << " stayed at its default";
        }
    }

    source.stateProperties.setValue ("library_column_widths", "120,80,80,60");
    source.stateProperties.setValue ("preset_saving_folder", juce::String (juce::CharPointer_UTF8 ("User/\xc3\x9c" "ber \xf0\x9f\x8e\xb8 <&\"'>")));
    source.stateProperties.setValue ("last_loaded_preset_author", "A. N. Other");
    source.getPresetManager().setRestoredPresetName ("Warm Tape");

    const auto block = this->save (source);

    auto& target = this->make();
    this->restore (target, block);

    const auto expected = this->values (source);
    const auto actual = this->values (target);
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << this->idOf (source.getParameters()[(int) i]);

    EXPECT_EQ (target.stateProperties.getAllProperties().getAllKeys(), source.stateProperties.getAllProperties().getAllKeys());
    EXPECT_EQ (target.stateProperties.getAllProperties().getAllValues(), source.stateProperties.getAllProperties().getAllValues());
    EXPECT_EQ (target.getPresetManager().getCurrentPresetName(), "Warm Tape");

    // Saving the restored instance gives the same block.
    EXPECT_EQ (this->textOf (this->save (target)), this->textOf (block));
}

TYPED_TEST (HostState, CurrentPresetNamesTheBlockAndHostRestoreTellsEditorThenManager)
{
    auto& source = this->make();
    auto& sourceManager = source.getPresetManager();

    // A preset of the source's own sound, so that loading it changes nothing else.
    const auto file = this->folders.root.getChildFile ("Bank/Deep Space.vlx");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    const auto state = source.getProcessorState();
    auto preset = PresetPtr (Preset::create (file, state[PresetKeys::pluginId].toString(), "Me", juce::URL(), "Pads", "",
                                             juce::StringArray(), "", state, sourceManager.getHasher()));
    ASSERT_TRUE (preset->saveToFile (state, source.getMidiMappings()).wasOk());
    ASSERT_TRUE (sourceManager.loadPreset (preset, false, true).wasOk());

    const auto block = this->save (source);
    EXPECT_TRUE (this->textOf (block).contains ("\r\n  \"preset_name\": \"Deep Space\",\r\n  \"prop\": "));
    ASSERT_TRUE (sourceManager.loadPreset (nullptr, false, true).wasOk());

    auto& target = this->make();
    RestoreMessages log;
    target.addActionListener (&log);
    target.getPresetManager().addActionListener (&log);

    this->restore (target, block);
    EXPECT_TRUE (pumpMessagesUntil ([&log] { return log.messages.size() >= 3; }, 2000));
    pumpMessagesFor (20);

    EXPECT_EQ (log.messages, juce::StringArray ({ VelnorIds::processorStateRestored, VelnorIds::refreshPreset, VelnorIds::resetSlots }));
    EXPECT_EQ (target.getPresetManager().getCurrentPresetName(), "Deep Space");
    EXPECT_EQ (target.getPresetManager().getCurrentPreset(), nullptr);
    EXPECT_EQ (target.getUndoManager().getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (target.getUndoManager().canUndo());

    target.removeActionListener (&log);
    target.getPresetManager().removeActionListener (&log);
}

TYPED_TEST (HostState, InvalidBlocksRestoreNothingAndPostNothing)
{
    auto& p = this->make();
    const auto validText = this->textOf (this->save (p));

    const auto withProcessorState = [] (const juce::String& value)
    {
        return "{\"processor_state\": " + value + ", \"prop\": \"<properties/>\", \"preset_name\": \"Other\"}";
    };

    juce::MemoryBlock huge;
    {
        juce::MemoryOutputStream text (huge, false);
        text << validText.dropLastCharacters (1) << ", \"pad\": \"" << juce::String::repeatedString ("x", 5 * 1024 * 1024) << "\"}";
    }

    juce::MemoryBlock invalidUtf8 = blockOf (withProcessorState ("{\"active\": 0.0, \"name\": \"ab\"}"));
    static_cast<char*> (invalidUtf8.getData())[invalidUtf8.getSize() - 40] = static_cast<char> (0xff);

    struct Row { const char* name; juce::MemoryBlock block; };
    const Row rows[] = {
        { "empty", {} },
        { "only zero bytes", juce::MemoryBlock (1000, true) },
        { "not JSON", blockOf ("this is not a state") },
        { "array", blockOf ("[{\"processor_state\": {}}]") },
        { "object without a state", blockOf ("{\"prop\": \"<properties/>\", \"preset_name\": \"Other\"}") },
        { "foreign legacy plug-in", blockOf ("{\"pluginID\": \"abcd\", \"active\": 0.0}") },
        { "foreign processor state", blockOf (withProcessorState ("{\"plugin_id\": \"abcd\", \"active\": 0.0}")) },
        { "truncated", blockOf (validText.substring (0, validText.length() / 2)) },
        { "huge", huge },
        { "deeply nested", blockOf (withProcessorState ("{\"active\": 0.0}").replace ("\"Other\"", juce::String::repeatedString ("[", 100000))) },
        { "deeply nested and closed", blockOf (withProcessorState ("{\"active\": 0.0, \"x\": " + juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000) + "}")) },
        { "processor_state a number", blockOf (withProcessorState ("5")) },
        { "processor_state null", blockOf (withProcessorState ("null")) },
        { "processor_state an array", blockOf (withProcessorState ("[0.0]")) },
        { "processor_state a text", blockOf (withProcessorState ("\"obk4\"")) },
        { "invalid UTF-8", invalidUtf8 },
        { "number beyond 64 bits", blockOf (withProcessorState ("{\"active\": 123456789012345678901234567890}")) },
    };

    auto& manager = p.getPresetManager();

    for (const auto& row : rows)
    {
        for (auto* parameter : p.getParameters())
            if (this->idOf (parameter) != "buss")
                parameter->setValueNotifyingHost (awayFromDefault (dynamic_cast<juce::RangedAudioParameter&> (*parameter)));
        p.stateProperties.setValue ("library_column_widths", "1,2,3");
        manager.setRestoredPresetName ("Kept");
        pumpMessagesFor (10);

        const auto before = this->values (p);
        RestoreMessages log;
        p.addActionListener (&log);
        manager.addActionListener (&log);

        this->restore (p, row.block);
        pumpMessagesFor (20);

        p.removeActionListener (&log);
        manager.removeActionListener (&log);

        EXPECT_EQ (this->values (p), before) << row.name;
        EXPECT_EQ (log.messages.size(), 0) << row.name << ": " << log.messages.joinIntoString (", ");
        EXPECT_EQ (p.stateProperties.getValue ("library_column_widths"), "1,2,3") << row.name;
        EXPECT_EQ (manager.getRestoredPresetName(), "Kept") << row.name;
    }

    // Negative sizes and null data are refused too.
    const auto before = this->values (p);
    p.setStateInformation (validText.toRawUTF8(), -5);
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (this->values (p), before);
}

TYPED_TEST (HostState, TextIsBoundedByTheBlockNotByAZeroByte)
{
    auto& source = this->make();
    auto* active = findParameter (source, "active");
    active->setValueNotifyingHost (0.0f);
    const auto text = this->textOf (this->save (source));

    auto& target = this->make();

    // No terminating zero: trailing white space, then the end of the block.
    const auto size = std::max (1500, text.length() + 500);
    const auto padded = text + juce::String::repeatedString (" ", size - text.length());
    std::vector<char> exact (padded.toRawUTF8(), padded.toRawUTF8() + size);
    target.setStateInformation (exact.data(), static_cast<int> (exact.size()));
    EXPECT_EQ (findParameter (target, "active")->getValue(), 0.0f);

    // What follows the first zero byte is never read.
    findParameter (target, "active")->setValueNotifyingHost (1.0f);
    auto withTrailer = this->save (source);
    withTrailer.append ("garbage that is not JSON", 24);
    this->restore (target, withTrailer);
    EXPECT_EQ (findParameter (target, "active")->getValue(), 0.0f);
}

TYPED_TEST (HostState, LegacyBlockUsesTheLinearRangeAndDefaultsTheRest)
{
    auto& p = this->make();
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (awayFromDefault (dynamic_cast<juce::RangedAudioParameter&> (*parameter)));

    const auto legacy = juce::String ("{\"pluginID\": \"obk4\", \"") + TypeParam::legacyId + "\": 0.5, \"meters\": 1}";
    this->restore (p, blockOf (legacy));

    for (auto* parameter : p.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        if (ranged.getParameterID() == TypeParam::legacyId)
            EXPECT_NEAR (ranged.convertFrom0to1 (ranged.getValue()), TypeParam::legacyHalfway, 1.0e-3f);
        else if (ranged.getParameterID() == "useOGL")
            EXPECT_EQ (ranged.getValue(), 1.0f);   // the legacy key "meters"
        else
            EXPECT_EQ (ranged.getValue(), ranged.getDefaultValue()) << ranged.getParameterID();
    }
}

TYPED_TEST (HostState, PresetFilterIsRestoredIntoTheManager)
{
    struct Row { const char* name; juce::String stored; PresetFilter expected; };

    PresetFilter full;
    full.prefix = "Factory/Pads";
    full.includeSubfolders = false;
    full.phrase = "warm";
    full.category = "Pads";
    full.author = "Me";
    full.tags = { "dark", "7" };
    full.favouritesOnly = true;

    PresetFilter unknownBank = full;
    unknownBank.prefix = {};

    const Row rows[] = {
        { "every field", R"({"prefix": "Factory/Pads", "include_subfolders": false, "phrase": "warm", "category": "Pads", "author": "Me", "tags": ["dark", 7, {"x": 1}], "favorites_only": true})", full },
        { "prefix naming no bank", R"({"prefix": "Nowhere/Pads", "include_subfolders": false, "phrase": "warm", "category": "Pads", "author": "Me", "tags": ["dark", 7], "favorites_only": true})", unknownBank },
        { "missing fields", "{}", PresetFilter() },
        { "not JSON", "prefix=Factory", PresetFilter() },
        { "nested too deep", "{\"tags\": " + juce::String::repeatedString ("[", 500) + "}", PresetFilter() },
    };

    auto& source = this->make();
    auto& target = this->make();
    auto& manager = target.getPresetManager();
    manager.setPresets ({});   // the standard banks

    for (const auto& row : rows)
    {
        auto stale = manager.getFilter();
        stale.prefix = "User";
        stale.phrase = "stale";
        manager.setFilter (stale);

        source.stateProperties.setValue ("preset_filters", row.stored);
        this->restore (target, this->save (source));

        const auto filter = manager.getFilter();
        EXPECT_EQ (filter.prefix, row.expected.prefix) << row.name;
        EXPECT_EQ (filter.includeSubfolders, row.expected.includeSubfolders) << row.name;
        EXPECT_EQ (filter.phrase, row.expected.phrase) << row.name;
        EXPECT_EQ (filter.category, row.expected.category) << row.name;
        EXPECT_EQ (filter.author, row.expected.author) << row.name;
        EXPECT_EQ (filter.tags, row.expected.tags) << row.name;
        EXPECT_EQ (filter.favouritesOnly, row.expected.favouritesOnly) << row.name;
    }
}

TYPED_TEST (HostState, DamagedPropertiesClearTheSetButKeepTheSoundAndTheFilter)
{
    auto& source = this->make();
    findParameter (source, "active")->setValueNotifyingHost (0.0f);
    const auto processorState = StateJsonWriter::toText (source.getProcessorState());

    const auto nestedXml = juce::String::repeatedString ("<a>", 3000) + juce::String::repeatedString ("</a>", 3000);
    const char* entityBomb = "<!DOCTYPE p [<!ENTITY a \"&a;&a;\">]><properties><VALUE name=\"k\" val=\"&a;\"/></properties>";

    struct Row { const char* name; juce::var prop; };
    const Row rows[] = {
        { "not XML", "<properties><VALUE name=" },
        { "nested elements", nestedXml },
        { "document type with entities", entityBomb },
        { "not a text", 42 },
    };

    auto& target = this->make();
    auto& manager = target.getPresetManager();

    for (const auto& row : rows)
    {
        findParameter (target, "active")->setValueNotifyingHost (1.0f);
        target.stateProperties.setValue ("library_column_widths", "1,2,3");
        auto kept = manager.getFilter();
        kept.phrase = "kept";
        manager.setFilter (kept);

        juce::var state (new juce::DynamicObject());
        state.getDynamicObject()->setProperty ("processor_state", juce::JSON::parse (processorState));
        state.getDynamicObject()->setProperty ("prop", row.prop);
        this->restore (target, blockOf (StateJsonWriter::toText (state)));

        EXPECT_EQ (findParameter (target, "active")->getValue(), 0.0f) << row.name;
        EXPECT_EQ (target.stateProperties.getAllProperties().size(), 0) << row.name;
        EXPECT_EQ (manager.getFilter().phrase, "kept") << row.name;
    }
}
