#include "state/StateJsonReader.h"
#include "state/StateJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

TEST (StateJsonWriter, NumberFormatTable)
{
    struct Row { double value; const char* text; };
    const Row rows[] = {
        { 0.0, "0.0" },
        { 0.5, "0.5" },
        { 1.0e-6, "1.0e-6" },
        { static_cast<double> (0.1f), "0.1000000014901161" },
        { 20000.0, "20000.0" },
        { -100.0, "-100.0" },
        { 1.0e6, "1.0e6" },
        { 1.0, "1.0" },
        { 100.0, "100.0" },
        { -0.25, "-0.25" },
        // fixed bands: 15 significant decimals, trailing zeros removed
        { 1.2345678901234567, "1.234567890123457" },
        { 12.345678901234567, "12.34567890123457" },
        { 123.45678901234567, "123.4567890123457" },
        { 1234.5678901234567, "1234.567890123457" },
        { 12345.678901234567, "12345.67890123457" },
        { 123456.78901234567, "123456.7890123457" },
        { 0.12345678901234567, "0.1234567890123457" },
        { 0.012345678901234567, "0.01234567890123457" },
        { 0.0012345678901234567, "0.001234567890123457" },
        { 0.00012345678901234567, "0.0001234567890123457" },
        { 0.000012345678901234567, "0.00001234567890123457" },
        { 999999.5, "999999.5" },
        // scientific bands
        { 0.00001, "1.0e-5" },
        { 0.0000123, "0.0000123" },
        { 1234567.8901234567, "1.234567890123457e6" },
        { 1.0e7, "1.0e7" },
        { -3.7e-27, "-3.7e-27" },
        { 1.0e40, "1.0e40" },
        { 1.5e300, "1.5e300" },
        { static_cast<double> (std::numeric_limits<float>::max()), "3.402823466385289e38" },
        // no JSON form
        { std::numeric_limits<double>::infinity(), "null" },
        { std::numeric_limits<double>::quiet_NaN(), "null" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (StateJsonWriter::formatNumber (r.value), r.text) << "value " << r.text;
}

// The format is the one older versions wrote through the framework's writer; projects saved
// by either must read back identically, so the two agree on every double.
TEST (StateJsonWriter, NumbersMatchTheFrameworkWriterAcrossMagnitudes)
{
    const auto seed = std::random_device{}();
    std::mt19937_64 random (seed);
    std::uniform_real_distribution<double> mantissa (1.0, 10.0);
    std::uniform_int_distribution<int> exponent (-12, 12);
    std::uniform_int_distribution<int> kind (0, 3);

    for (int i = 0; i < 20000; ++i)
    {
        auto value = mantissa (random) * std::pow (10.0, exponent (random));
        if (kind (random) == 0)
            value = std::round (value);
        if (kind (random) == 1)
            value = static_cast<double> (static_cast<float> (value));
        if (kind (random) == 2)
            value = -value;

        const auto ours = StateJsonWriter::formatNumber (value);
        const auto framework = juce::JSON::toString (juce::var (value)).toStdString();
        ASSERT_EQ (ours, framework) << "value " << std::hexfloat << value << ", seed " << seed;
    }
}

TEST (StateJsonWriter, LayoutEscapingAndKeyOrder)
{
    juce::var inner (new juce::DynamicObject());
    inner.getDynamicObject()->setProperty ("x", juce::var());
    inner.getDynamicObject()->setProperty ("t", true);
    inner.getDynamicObject()->setProperty ("n", 3);            // integers are written as doubles
    inner.getDynamicObject()->setProperty ("list", juce::Array<juce::var> { 1.5, "a" });

    juce::var root (new juce::DynamicObject());
    root.getDynamicObject()->setProperty ("z", 0.5);
    root.getDynamicObject()->setProperty ("s", juce::String (juce::CharPointer_UTF8 ("q\"\\\a\b\t\n\f\r\x01/\xc3\xa9\xf0\x9f\x98\x80")));
    root.getDynamicObject()->setProperty ("empty", juce::Array<juce::var>());
    root.getDynamicObject()->setProperty ("o", inner);
    root.getDynamicObject()->setProperty ("none", juce::var (new juce::DynamicObject()));

    const char* expected =
        "{\r\n"
        "  \"z\": 0.5,\r\n"
        "  \"s\": \"q\\\"\\\\\\a\\b\\t\\n\\f\\r\\u0001/\\u00e9\\ud83d\\ude00\",\r\n"
        "  \"empty\": [],\r\n"
        "  \"o\": {\r\n"
        "    \"x\": null,\r\n"
        "    \"t\": true,\r\n"
        "    \"n\": 3.0,\r\n"
        "    \"list\": [\r\n"
        "      1.5,\r\n"
        "      \"a\"\r\n"
        "    ]\r\n"
        "  },\r\n"
        "  \"none\": {\r\n"
        "  }\r\n"
        "}";

    const auto text = StateJsonWriter::toText (root);
    EXPECT_EQ (text.toStdString(), expected);

    // Read back, characters outside the basic plane included.
    const auto reread = StateJsonReader::parse (text, {});
    EXPECT_EQ (reread["s"].toString(), root["s"].toString());
    EXPECT_EQ (static_cast<double> (reread["o"]["list"][0]), 1.5);
}

TEST (StateJsonReader, RefusesTextsThatWouldOverwhelmTheParser)
{
    const auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };
    const StateJsonReader::Limits limits { 4096, 8 };

    struct Row { const char* name; juce::String text; bool accepted; };
    const Row rows[] = {
        { "flat object", R"({"a": 1.0, "b": [1, 2, {"c": "]]]]"}]})", true },
        { "depth at limit", nested (8), true },
        { "depth above limit", nested (9), false },
        { "brackets in strings do not count", "[\"" + juce::String::repeatedString ("[", 50) + "\"]", true },
        { "single-quoted string hiding a double quote", "['\"', " + nested (20) + "]", false },
        { "escaped quote inside a string", "[\"\\\"\", " + nested (20) + "]", false },
        { "18-digit integer", "[123456789012345678]", true },
        { "19-digit integer", "[1234567890123456789]", false },
        { "leading zeros are free", "[0000000000000000000000001]", true },
        { "long integer part before a point", "[12345678901234567890.5]", false },
        { "long fraction", "[0.123456789012345678901234567890]", true },
        { "9-digit exponent", "[1e-123456789]", true },   // an underflow: a positive one is out of range
        { "10-digit exponent", "[1e1234567890]", false },
        { "10-digit negative exponent", "[1.5E-1234567890]", false },
        { "signed positive exponent", "[1e+1234567890]", false },
        { "long digits inside a string", "[\"12345678901234567890123\"]", true },
        { "too large", "[\"" + juce::String::repeatedString ("x", 5000) + "\"]", false },
    };

    for (const auto& r : rows)
    {
        juce::String error;
        const auto parsed = StateJsonReader::parse (r.text, limits, &error);
        EXPECT_EQ (StateJsonReader::checkText (r.text, limits).isEmpty(), r.accepted) << r.name;
        EXPECT_EQ (! parsed.isVoid(), r.accepted) << r.name << ": " << error;
        EXPECT_EQ (error.isEmpty(), r.accepted) << r.name;
    }

    juce::String error;
    EXPECT_TRUE (StateJsonReader::parse ("{\"a\": }", limits, &error).isVoid());
    EXPECT_TRUE (error.isNotEmpty());
}

TEST (StateJsonReader, JoinsSurrogatePairsInsideStringsOnly)
{
    struct Row { const char* name; juce::String text; juce::String expected; };
    const Row rows[] = {
        { "pair", R"(["a\ud83d\ude00b"])", juce::String (juce::CharPointer_UTF8 ("[\"a\xf0\x9f\x98\x80" "b\"]")) },
        { "upper-case digits", R"(["\uD834\uDD1E"])", juce::String (juce::CharPointer_UTF8 ("[\"\xf0\x9d\x84\x9e\"]")) },
        { "lone high half", R"(["\ud83d x"])", R"(["\ud83d x"])" },
        { "lone low half", R"(["\ude00"])", R"(["\ude00"])" },
        { "escaped backslash before u", R"(["\\ud83d\ude00"])", R"(["\\ud83d\ude00"])" },
        { "basic plane escape", R"(["\u00e9"])", R"(["\u00e9"])" },
        { "truncated", R"(["\ud83d\ude)", R"(["\ud83d\ude)" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (StateJsonReader::joinSurrogatePairs (r.text), r.expected) << r.name;
}

TEST (StateJsonReader, StoredValuesAsFloat)
{
    constexpr auto largest = std::numeric_limits<float>::max();

    struct Row { const char* name; juce::var value; float expected; };
    const Row rows[] = {
        { "double", 0.25, 0.25f },
        { "int", 7, 7.0f },
        { "int64", juce::int64 (1) << 40, 1099511627776.0f },
        { "bool", true, 1.0f },
        { "void", juce::var(), 0.0f },
        { "text number", "  -12.5dB", -12.5f },
        { "text with plus", "+3", 3.0f },
        { "text without number", "abc", 0.0f },
        { "text nan", "nan", 0.0f },
        { "huge double", 1.0e300, largest },
        { "huge negative double", -1.0e300, -largest },
        { "infinity", std::numeric_limits<double>::infinity(), largest },
        { "nan double", std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { "text with absurd exponent", "1e99999999999999999999", largest },
        { "text with absurd negative exponent", "-1e-99999999999999999999", 0.0f },
        { "text with many digits", juce::String::repeatedString ("9", 500), largest },
        { "text of a tiny fixed number", "0." + juce::String::repeatedString ("0", 400) + "1", 0.0f },
        { "object", juce::var (new juce::DynamicObject()), 0.0f },
        { "array", juce::Array<juce::var> { 5 }, 0.0f },
    };

    for (const auto& r : rows)
        EXPECT_EQ (StateJsonReader::toFloat (r.value), r.expected) << r.name;
}

TEST (StateJsonReader, StoredTextsAndSwitches)
{
    struct Row { const char* name; juce::var value; const char* text; bool flag; };
    const Row rows[] = {
        { "text", "Warm Pad", "Warm Pad", false },
        { "true text", " TRUE ", " TRUE ", true },
        { "numeric text", "1", "1", true },
        { "zero text", "0", "0", false },
        { "absurd numeric text", "99999999999999999999", "99999999999999999999", true },
        { "bool", true, "1", true },
        { "number", 0.5, "0.5", true },
        { "zero", 0.0, "0.0", false },
        { "void", juce::var(), "", false },
        { "object", juce::var (new juce::DynamicObject()), "", false },
        { "array", juce::Array<juce::var> { 1 }, "", false },
    };

    for (const auto& r : rows)
    {
        EXPECT_EQ (StateJsonReader::toText (r.value), r.text) << r.name;
        EXPECT_EQ (StateJsonReader::toBool (r.value), r.flag) << r.name;
    }
}
