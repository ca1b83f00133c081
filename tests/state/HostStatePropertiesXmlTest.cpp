#include "state/HostStateBlock.h"

#include <gtest/gtest.h>

// Faults found by fuzzing the host-state reader: the "prop" document comes from the host
// project and must never hang or crash the framework's XML reader.

TEST (HostStatePropertiesXml, RefusesProcessingInstructionsBeyondTheDeclaration)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

    struct Case { const char* name; juce::String text; bool accepted; };
    const Case cases[] = {
        { "as written",                  declaration + "<properties>\r\n  <VALUE name=\"a\" val=\"1\"/>\r\n</properties>\r\n", true },
        { "no declaration",              "<properties><VALUE name=\"a\" val=\"1\"/></properties>", true },
        { "escaped in a value",          declaration + "<properties><VALUE name=\"a\" val=\"&lt;?x?&gt;\"/></properties>", true },
        // The framework's reader skips the instruction as white space, then rolls back to it
        // to read text, and never moves on.
        { "instruction before text",     declaration + "<properties><?pi?>text</properties>", false },
        { "second declaration",          declaration + "<properties>" + declaration + "x</properties>", false },
        { "instruction between values",  declaration + "<properties><VALUE name=\"a\" val=\"1\"/><?pi?></properties>", false },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto xml = HostStateBlock::parsePropertiesXml (c.text, error);
        EXPECT_EQ (xml != nullptr, c.accepted) << c.name << ": " << error;
        EXPECT_EQ (error.isEmpty(), c.accepted) << c.name;
    }
}
