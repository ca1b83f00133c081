#include "processor/VersionCompare.h"

#include <climits>
#include <cstring>

namespace
{
bool isCSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi on [begin, end) without its undefined behaviour on overflow.
int saturatingAtoi (const char* begin, const char* end) noexcept
{
    auto* p = begin;

    while (p != end && isCSpace (*p))
        ++p;

    bool negative = false;

    if (p != end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    // Accumulate towards the negative side: INT_MIN has no positive counterpart.
    long long value = 0;

    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        value = value * 10 - (*p - '0');

        if (value < (long long) INT_MIN)
            return negative ? INT_MIN : INT_MAX;
    }

    if (negative)
        return (int) value;

    return value < -(long long) INT_MAX ? INT_MAX : (int) -value;
}
} // namespace

VersionNumbers parseVersion (const juce::String& text) noexcept
{
    VersionNumbers fields { 0, 0, 0 };

    auto* p = text.toRawUTF8();
    auto* end = p + std::strlen (p);

    for (auto& field : fields)
    {
        auto* dot = static_cast<const char*> (std::memchr (p, '.', (size_t) (end - p)));
        auto* fieldEnd = dot != nullptr ? dot : end;
        field = saturatingAtoi (p, fieldEnd);

        if (dot == nullptr)
            break;

        p = dot + 1;
    }

    return fields;
}

bool isVersionLessThan (const juce::String& a, const juce::String& b) noexcept
{
    const auto va = parseVersion (a);
    const auto vb = parseVersion (b);

    for (size_t i = 0; i < va.size(); ++i)
        if (va[i] != vb[i])
            return va[i] < vb[i];

    return false;
}
