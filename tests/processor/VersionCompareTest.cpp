#include "processor/VersionCompare.h"

#include <gtest/gtest.h>

TEST (VersionCompare, LessThanTable)
{
    struct Row { const char* a; const char* b; bool less; };
    const Row rows[] = {
        { "0.4.0", "0.4.1", true },
        { "0.4.1", "0.4.1", false },
        { "0.10.0", "0.5.0", false },   // numeric fields, not text order
        { "1", "0.5.2", false },
        { "0.5", "0.5.0", false },
        { "", "0.4.1", true },
        { "0.4.1", "", false },
        { "0.5.1", "0.5.2", true },
        { "0.5.2", "0.5.10", true },
        { "1.x.3", "1.0.4", true },
        { "1.x.3", "1.0.3", false },
        { "abc", "0.0.1", true },
        { "1.3.2", "1.3.2", false },
        { "2.0.0", "1.99.99", false },
    };

    for (const auto& r : rows)
        EXPECT_EQ (isVersionLessThan (r.a, r.b), r.less) << "\"" << r.a << "\" < \"" << r.b << "\"";
}

TEST (VersionCompare, ParsesFieldsWithAtoiRules)
{
    struct Row { const char* text; VersionNumbers expected; };
    const Row rows[] = {
        { "1.3.2", { 1, 3, 2 } },
        { "1", { 1, 0, 0 } },
        { "0.5", { 0, 5, 0 } },
        { "", { 0, 0, 0 } },
        { "1.x.3", { 1, 0, 3 } },
        { " 7. +8.\t-9", { 7, 8, -9 } },
        { "3beta.4rc1.5-final", { 3, 4, 5 } },
        { "1.2.3.4", { 1, 2, 3 } },
        { "..", { 0, 0, 0 } },
        { "-0.-0.+0", { 0, 0, 0 } },
    };

    for (const auto& r : rows)
        EXPECT_EQ (parseVersion (r.text), r.expected) << "\"" << r.text << "\"";
}

TEST (VersionCompare, AbsurdNumbersSaturate)
{
    struct Row { const char* text; VersionNumbers expected; };
    const Row rows[] = {
        { "2147483647.2147483648.99999999999999999999999", { INT_MAX, INT_MAX, INT_MAX } },
        { "-2147483648.-2147483649.-99999999999999999999999", { INT_MIN, INT_MIN, INT_MIN } },
        { "00000000000000000000000000000001.2.3", { 1, 2, 3 } },
    };

    for (const auto& r : rows)
        EXPECT_EQ (parseVersion (r.text), r.expected) << "\"" << r.text << "\"";

    EXPECT_TRUE (isVersionLessThan ("1.3.2", "99999999999999999999.0.0"));
    EXPECT_FALSE (isVersionLessThan ("99999999999999999999.0.0", "2147483647.0.0"));
}
