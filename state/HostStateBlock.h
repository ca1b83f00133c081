#pragma once

#include "state/StateJsonReader.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The byte block a host keeps for one plug-in instance: the JSON text of the host-state
    object, padded with zero bytes to at least minimumSize. Reading is bounded by the
    block's size and refuses oversized, deeply nested or malformed input. */
struct HostStateBlock
{
    static constexpr size_t minimumSize = 1000;

    // Limits for blocks and for the texts stored inside them.
    static StateJsonReader::Limits getLimits() { return { 4 * 1024 * 1024, 32 }; }

    // Replaces dest with the text of object, zero-padded to minimumSize.
    static void write (const juce::var& object, juce::MemoryBlock& dest);

    // The object held by the block, or void with error set. The text ends at the first zero
    // byte or at the end of the block; it must be UTF-8.
    static juce::var read (const void* data, int sizeInBytes, juce::String& error);

    // Largest number of elements accepted in a stored property-set document; the framework's
    // XML reader recurses once per nesting level.
    static constexpr int maxXmlElements = 256;

    // The property-set document of a "prop" text, or null with error set when it does not
    // parse or uses constructs this plug-in never writes (DTDs, entities, CDATA, comments).
    static std::unique_ptr<juce::XmlElement> parsePropertiesXml (const juce::String& text, juce::String& error);
};
