#include "state/StateJsonReader.h"

#include <gtest/gtest.h>

#include <cmath>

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
        {
            EXPECT_EQ (error, "number out of range") << c.name;
        }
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

TEST (StateJsonRange, NumbersWrittenByTheFrameworkReadBackExactly)
{
    // Preset files and the identity hash give small magnitudes in fixed notation with up to
    // 20 decimal places. The framework's reader counts the zeros after the point among the
    // 18 digits it keeps, so such a value lost its last digits on every save and read.
    const StateJsonReader::Limits limits { 1024 * 1024, 32 };

    const auto readBack = [&limits] (const juce::String& literal)
    {
        juce::String error;
        const auto parsed = StateJsonReader::parse ("[" + literal + "]", limits, &error);
        EXPECT_TRUE (parsed.isArray()) << literal << ": " << error;
        return parsed.isArray() ? parsed[0] : juce::var();
    };

    struct Case { const char* literal; double value; };
    const Case exact[] = {
        { "-70e-6",                  -7e-05 },
        { "-0.00006999999999999999", -7e-05 },
        { "0.00017000000000000001",  0.00017 },
        { "0.0001234567890123456",   0.0001234567890123456 },
        { "1.5",                     1.5 },
        { "-1.5e-3",                 -1.5e-3 },
        { "2.5E+2",                  250.0 },
    };

    for (const auto& c : exact)
    {
        const auto value = readBack (c.literal);
        EXPECT_TRUE (value.isDouble()) << c.literal;
        EXPECT_EQ (static_cast<double> (value), c.value) << c.literal;
    }

    // Whatever the framework writes reads back as the same value, across magnitudes.
    juce::Random random (0x5eed);
    int changed = 0;
    juce::String firstChanged;
    for (int i = 0; i < 20000; ++i)
    {
        const auto value = (random.nextDouble() - 0.5) * std::pow (10.0, random.nextInt ({ -12, 12 }));
        const auto text = juce::JSON::toString (value);
        if (const auto back = juce::JSON::toString (readBack (text)); back != text && changed++ == 0)
            firstChanged = text + " -> " + back;
    }
    EXPECT_EQ (changed, 0) << firstChanged;

    // Integers, texts and keys stay as they are.
    const auto parsed = StateJsonReader::parse (R"({"1.5e1": "0.00006999999999999999", "c": '2.5e1 \' 0.1', "b": [12, 1.25]})", limits);
    EXPECT_EQ (parsed["1.5e1"].toString(), "0.00006999999999999999");
    EXPECT_EQ (parsed["c"].toString(), "2.5e1 ' 0.1");
    EXPECT_TRUE (parsed["b"][0].isInt());
    EXPECT_EQ (static_cast<double> (parsed["b"][1]), 1.25);
}
