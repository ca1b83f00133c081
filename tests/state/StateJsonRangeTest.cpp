#include "state/StateJsonReader.h"

#include <gtest/gtest.h>

// Found by fuzzing the preset writer and reader together: a number literal beyond the double
// range read as an infinity, which the writers can only give back as null.

TEST (StateJsonRange, RefusesNumbersBeyondTheDoubleRange)
{
    const StateJsonReader::Limits limits { 1024 * 1024, 32 };

    struct Case { const char* name; juce::String text; bool accepted; };
    const Case cases[] = {
        { "largest double",        R"({"a": 1.7976931348623157e308})", true },
        { "underflow reads as 0",  R"({"a": 1e-400})", true },
        { "overflowing exponent",  R"({"a": 1491e308})", false },
        { "negative overflow",     R"({"a": -2e308})", false },
        { "deep in an array",      R"({"a": [1, {"b": [1e309]}]})", false },
        { "overflow in a text",    R"({"a": "1e999"})", true },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        const auto parsed = StateJsonReader::parse (c.text, limits, &error);
        EXPECT_EQ (parsed.isObject(), c.accepted) << c.name << ": " << error;
        if (! c.accepted)
            EXPECT_EQ (error, "number out of range") << c.name;
    }
}

TEST (StateJsonRange, CountsDigitsAfterALeadingPointAsAnInteger)
{
    // The framework reads "-.5" as an integer whose first digit is the point itself, so a long
    // run of digits after a leading point overflowed its integer accumulator.
    const StateJsonReader::Limits limits { 1024 * 1024, 32 };

    struct Case { const char* name; juce::String text; bool accepted; };
    const Case cases[] = {
        { "long fraction",                   R"({"a": -0.00000003082126730375666783})", true },
        { "long run after a leading point",  R"({"a": -.00000003082126730375666783})", false },
        { "with white space before it",      R"({"a": - .1234567890123456789})", false },
        { "short run after a leading point", R"({"a": [-.5, 1]})", false },
        { "other character after a minus",  R"({"a": - \u0304000000000000000000000095550514})", false },
        { "minus in an exponent",            R"({"a": [-1.5e-3, - 2]})", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StateJsonReader::checkText (c.text, limits).isEmpty(), c.accepted) << c.name;
}

TEST (StateJsonRange, TextEndsAtItsFirstZeroCharacter)
{
    // Text read from a file may hold zero bytes. The framework's parser read on past one that
    // followed a minus sign, into digits the text check had never seen.
    const StateJsonReader::Limits limits { 1024 * 1024, 32 };
    const char bytes[] = "{\"a\": -\0" "0, \"b\": [1, 5555555555555555555555555555]}";
    const auto text = juce::String::createStringFromData (bytes, static_cast<int> (sizeof (bytes) - 1));

    juce::String error;
    EXPECT_TRUE (StateJsonReader::parse (text, limits, &error).isVoid());
    EXPECT_TRUE (error.isNotEmpty());

    const char valid[] = "{\"a\": 1}\0{\"b\": -\0" "5555555555555555555555555555}";
    const auto parsed = StateJsonReader::parse (juce::String::createStringFromData (valid, static_cast<int> (sizeof (valid) - 1)), limits);
    EXPECT_EQ (static_cast<int> (parsed["a"]), 1);
}
