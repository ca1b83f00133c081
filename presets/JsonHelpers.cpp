#include "presets/JsonHelpers.h"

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

int getJsonNestingDepth (const juce::String& text, int stopAbove)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            deepest = std::max (deepest, ++depth);
            if (deepest > stopAbove)
                return deepest;
        }
        else if (c == '}' || c == ']')
        {
            depth = std::max (0, depth - 1);
        }
    }

    return deepest;
}

juce::var parseJsonWithinLimits (const juce::String& text, const JsonLimits& limits)
{
    if (getJsonNestingDepth (text, limits.maxDepth) > limits.maxDepth)
        return {};

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed())
        return {};

    return parsed;
}

juce::var readJsonFileWithinLimits (const juce::File& file, const JsonLimits& limits)
{
    if (! file.existsAsFile() || file.getSize() > limits.maxBytes)
        return {};

    juce::FileInputStream input (file);
    if (! input.openedOk())
        return {};

    // Bounded read: the file may have grown since its size was checked.
    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes, static_cast<ssize_t> (limits.maxBytes + 1));
    if (static_cast<juce::int64> (bytes.getSize()) > limits.maxBytes)
        return {};

    return parseJsonWithinLimits (juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())),
                                  limits);
}
