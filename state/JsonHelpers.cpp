#include "state/JsonHelpers.h"

#include "state/StateJsonReader.h"

#include <limits>

juce::var getJsonProperty (const juce::var& object, const juce::String& key, const juce::var& fallback)
{
    if (auto* dynamicObject = object.getDynamicObject())
    {
        const juce::Identifier id (key);
        if (dynamicObject->hasProperty (id))
            return dynamicObject->getProperty (id);
    }

    return fallback;
}

void setJsonProperty (juce::var& object, const juce::String& key, const juce::var& value)
{
    if (auto* dynamicObject = object.getDynamicObject())
        dynamicObject->setProperty (key, value);
    else
        jassertfalse;
}

juce::var cloneJsonObject (const juce::var& object)
{
    auto* clone = new juce::DynamicObject();
    juce::var result (clone);

    if (auto* dynamicObject = object.getDynamicObject())
        for (const auto& property : dynamicObject->getProperties())
            clone->setProperty (property.name, property.value.clone());

    return result;
}

namespace
{
void flattenInto (juce::DynamicObject& target, juce::DynamicObject& source, const juce::String& prefix)
{
    for (const auto& property : source.getProperties())
    {
        if (auto* nested = property.value.getDynamicObject())
            flattenInto (target, *nested, property.name.toString());
        else
            target.setProperty (prefix + property.name.toString(), property.value);
    }
}
} // namespace

juce::var flattenJsonObject (const juce::var& object)
{
    auto* flat = new juce::DynamicObject();
    juce::var result (flat);

    if (auto* dynamicObject = object.getDynamicObject())
        flattenInto (*flat, *dynamicObject, {});

    return result;
}

juce::var parseJsonWithinLimits (const juce::String& text, const JsonLimits& limits)
{
    // One guarded parser for all outside JSON: it also refuses number literals that would
    // overflow inside the framework's reader.
    StateJsonReader::Limits checked;
    checked.maxBytes = static_cast<int> (juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), limits.maxBytes));
    checked.maxDepth = limits.maxDepth;
    return StateJsonReader::parse (text, checked);
}

bool readFileWithinLimit (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();

    if (! file.existsAsFile() || file.getSize() > maxBytes)
        return false;

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return false;

    input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxBytes + 1));
    return static_cast<juce::int64> (bytes.getSize()) <= maxBytes;
}

juce::var readJsonFileWithinLimits (const juce::File& file, const JsonLimits& limits)
{
    juce::MemoryBlock bytes;
    if (! readFileWithinLimit (file, limits.maxBytes, bytes))
        return {};

    return parseJsonWithinLimits (juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())),
                                  limits);
}
