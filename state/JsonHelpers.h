#pragma once

#include <juce_core/juce_core.h>

// Small helpers over juce::var objects shared by the preset store and the processor's
// state code. None of them throws.

// The value stored under key, or fallback when object holds no object or lacks the key.
juce::var getJsonProperty (const juce::var& object, const juce::String& key, const juce::var& fallback = {});

// Sets key on the object held by object: appended when new, replaced in place otherwise.
// A void value is stored too (written as null). Does nothing when object holds no object.
void setJsonProperty (juce::var& object, const juce::String& key, const juce::var& value);

// A new object holding deep copies of the object's properties; an empty object otherwise.
juce::var cloneJsonObject (const juce::var& object);

// A new one-level object: nested objects are opened and their members stored under the
// immediate parent's name followed by their own name. Not an object gives an empty object.
juce::var flattenJsonObject (const juce::var& object);

// Limits for JSON that comes from outside (preset files, caches). juce::JSON::parse is
// recursive, so size and nesting are checked on the raw text before parsing.
struct JsonLimits
{
    juce::int64 maxBytes = 8 * 1024 * 1024;
    int maxDepth = 64;
};

// Parses text as a JSON object or array; void when it does not parse or nests deeper than
// the limit.
juce::var parseJsonWithinLimits (const juce::String& text, const JsonLimits& limits = {});

// Reads a whole file of at most maxBytes into bytes; false when it is missing, not a regular
// file, larger or unreadable. The read itself is bounded too, so a file that grows after
// its size was checked is refused as well.
bool readFileWithinLimit (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& bytes);

// Reads and parses a file; void when it is missing, not a regular file, larger than the
// limit or not JSON within the limits.
juce::var readJsonFileWithinLimits (const juce::File& file, const JsonLimits& limits = {});
