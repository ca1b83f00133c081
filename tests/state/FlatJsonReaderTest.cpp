#include "state/FlatJsonReader.h"
#include "state/JsonHelpers.h"

#include <gtest/gtest.h>

// The flat reader stands in for the guarded parser on the index cache, so it must take a
// number exactly when that parser does: the parser's rules at the edges of the double range
// are its own (an exponent past 309 is infinite whatever the digits, a zero with one is too,
// and a number is read from at most 18 digits), so the table lists its verdict beside each form.
// Forms outside JSON's grammar are refused by the flat reader whatever the guarded parser says;
// the caller then hands the text to that parser.

TEST (FlatJsonReader, TakesEveryNumberExactlyWhenTheGuardedParserDoes)
{
    struct Case { const char* form; const char* number; bool guarded; bool grammar = true; };
    const Case cases[] = {
        { "zero",                                        "0",                          true },
        { "negative zero",                               "-0",                         true },
        { "integer of 18 digits",                        "-123456789012345678",        true },
        { "integer of 19 digits",                        "1234567890123456789",        false },
        { "fraction",                                    "0.5",                        true },
        { "zero with a fraction",                        "-0.0",                       true },
        { "long fraction",                               "0.00000000000000000000000000000000000001234567890123456789", true },
        { "exponent, both cases and signs",              "1e5",                        true },
        { "capital exponent with plus",                  "1E+5",                       true },
        { "negative exponent",                           "2.5e-5",                     true },
        { "largest double",                              "1.7976931348623157e308",     true },
        { "just past the largest double",                "1.7976931348623159e308",     false },
        { "past the largest double below the 18th digit", "1.79769313486231580794e308", true },
        { "exponent 308 with two integer digits",        "10e308",                     false },
        { "exponent 309",                                "1e309",                      false },
        { "exponent past 309, value in range",           "0.01e310",                   true },
        { "the fuzzer's overflow",                       "666666665110E783",           false },
        { "negative overflow",                           "-2e308",                     false },
        { "18 integer digits, in range",                 "123456789012345678e291",     true },
        { "18 integer digits, overflow",                 "123456789012345678e292",     false },
        { "smallest subnormal",                          "5e-324",                     true },
        { "underflow to zero",                           "1e-400",                     true },
        { "underflow with a long exponent",              "-1e-999999999",              true },
        { "zero with exponent 309",                      "0e309",                      true },
        { "zero with exponent 310",                      "0e310",                      false },
        { "zero fraction with a large exponent",         "-0.0e400",                   false },
        { "zero with a large negative exponent",         "0e-400",                     true },
        { "exponent with leading zeros",                 "1e0000000001",               true },
        { "negative exponent with leading zeros",        "1.5E-00000000000000000400",  true },
        { "overflow behind leading zeros",               "1E+000000000000000000400",   false },
        { "exponent of 9 digits",                        "1e999999999",                false },
        { "exponent of 10 digits",                       "1e1234567890",               false },
        { "10 exponent digits after zeros",              "1e-00001234567890",          false },
        { "leading zero",                                "01",                         true,  false },
        { "bare point",                                  ".5",                         false, false },
        { "point without digits",                        "1.",                         true,  false },
        { "plus sign",                                   "+1",                         false, false },
        { "space after the minus",                       "- 1",                        true,  false },
        { "exponent without digits",                     "1e",                         false, false },
        { "hexadecimal",                                 "0x10",                       false, false },
        { "infinity",                                    "Infinity",                   false, false },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String ("{\"n\": ") + c.number + "}";

        EXPECT_EQ (parseJsonWithinLimits (text).isObject(), c.guarded) << c.form << ": " << c.number;

        juce::String read;
        const auto accepted = FlatJsonReader::readObject (text, [&] (const juce::String&, FlatJsonReader::Value& v) { read = v.text; });
        EXPECT_EQ (accepted, c.grammar && c.guarded) << c.form << ": " << c.number;
        if (accepted)
        {
            EXPECT_EQ (read, c.number) << c.form;
        }
    }
}
