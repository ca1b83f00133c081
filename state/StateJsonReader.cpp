#include "state/StateJsonReader.h"

#include <cstring>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
// The framework accumulates integer parts in 64 bits and exponents in 32 bits without
// overflow checks; these digit counts (after leading zeros) are always safe.
constexpr int maxIntegerDigits = 18;
constexpr int maxExponentDigits = 9;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

float saturateToFloat (double value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

// Rough decimal exponent of a number that from_chars found out of range: positive for an
// overflow, negative for an underflow.
long long decimalMagnitude (const char* p, const char* end) noexcept
{
    long long magnitude = 0;
    bool seenNonZero = false;

    for (; p != end && isDigit (*p); ++p)
        if (seenNonZero || *p != '0')
        {
            seenNonZero = true;
            ++magnitude;
        }

    if (p != end && *p == '.')
        for (++p; p != end && isDigit (*p); ++p)
        {
            if (seenNonZero)
                continue;
            if (*p != '0')
                seenNonZero = true;
            else
                --magnitude;
        }

    if (p != end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;

        long long exponent = 0;
        for (; p != end && isDigit (*p); ++p)
            exponent = std::min (exponent * 10 + (*p - '0'), 1000000000LL);

        magnitude += negative ? -exponent : exponent;
    }

    return magnitude;
}

// The leading decimal number of a text, read locale-independently; 0 when there is none.
double leadingNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart().toStdString();
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();

    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return 0.0;
    }

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        const bool negative = *begin == '-';
        if (decimalMagnitude (begin + (negative ? 1 : 0), end) <= 0)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }

    return result.ec == std::errc() ? value : 0.0;
}
int hexValue (juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9') return static_cast<int> (c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int> (c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int> (c - 'A' + 10);
    return -1;
}

// The UTF-16 unit of a "\uXXXX" escape starting at p, or -1.
int escapedUnit (juce::String::CharPointerType p) noexcept
{
    if (*p != '\\' || p[1] != 'u')
        return -1;

    int unit = 0;
    for (int i = 2; i < 6; ++i)
    {
        const auto digit = hexValue (p[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }

    return unit;
}

// Whether every number in value is finite; depth bounds the recursion like the text check.
bool allNumbersFinite (const juce::var& value, int depth)
{
    if (value.isDouble())
        return std::isfinite (static_cast<double> (value));

    if (depth < 0)
        return true;

    if (const auto* array = value.getArray())
        return std::all_of (array->begin(), array->end(), [depth] (const juce::var& v) { return allNumbersFinite (v, depth - 1); });

    if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (! allNumbersFinite (property.value, depth - 1))
                return false;

    return true;
}

bool isNumberChar (juce::juce_wchar c) noexcept
{
    return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// A decimal literal (digits, point or exponent) in the shortest scientific form that reads
// back as the same double; empty when the literal is no plain decimal number.
std::string exactLiteral (const std::string& literal)
{
    double value = 0.0;
    const auto* end = literal.data() + literal.size();
    const auto read = std::from_chars (literal.data(), end, value, std::chars_format::general);
    if (read.ec != std::errc() || read.ptr != end || ! std::isfinite (value) || value == 0.0)
        return {};

    char buffer[64];
    const auto written = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::scientific);
    return written.ec == std::errc() ? std::string (buffer, written.ptr) : std::string();
}
} // namespace

juce::String StateJsonReader::joinSurrogatePairs (const juce::String& text)
{
    if (! text.containsIgnoreCase ("\\uD"))
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    juce::juce_wchar quote = 0;
    auto p = text.getCharPointer();
    auto copiedUpTo = p;

    while (! p.isEmpty())
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
            continue;
        }

        if (c == quote)
        {
            quote = 0;
            continue;
        }

        if (c != '\\')
            continue;

        const auto high = escapedUnit (here);
        const auto low = high >= 0xd800 && high < 0xdc00 ? escapedUnit (here + 6) : -1;

        if (low >= 0xdc00 && low < 0xe000)
        {
            result.appendCharPointer (copiedUpTo, here);
            result += juce::String::charToString (static_cast<juce::juce_wchar> (0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00)));
            p = here + 12;
            copiedUpTo = p;
        }
        else if (! p.isEmpty())
        {
            ++p;   // the escaped character, which may be a quote
        }
    }

    result.appendCharPointer (copiedUpTo, p);
    return result;
}

juce::String StateJsonReader::withExactNumbers (const juce::String& text)
{
    if (! text.containsAnyOf (".eE"))
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    juce::juce_wchar quote = 0, previous = 0;
    auto p = text.getCharPointer();
    auto copiedUpTo = p;

    while (! p.isEmpty())
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\' && ! p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
            continue;
        }

        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (isDigit (c) && ! isDigit (previous) && previous != '.' && ! juce::CharacterFunctions::isLetter (previous))
        {
            // The framework keeps at most 18 digits of a fraction, zeros right after the point
            // included, so small numbers written in fixed notation would lose their last digits.
            std::string literal (1, static_cast<char> (c));
            bool fraction = false;

            for (; ! p.isEmpty() && isNumberChar (*p); ++p)
            {
                const auto n = *p;
                if ((n == '+' || n == '-') && literal.back() != 'e' && literal.back() != 'E')
                    break;
                fraction = fraction || ! isDigit (n);
                literal += static_cast<char> (n);
            }

            if (fraction)
            {
                if (const auto exact = exactLiteral (literal); ! exact.empty())
                {
                    result.appendCharPointer (copiedUpTo, here);
                    result += juce::String (exact);
                    copiedUpTo = p;
                }
            }

            previous = '0';
            continue;
        }

        previous = c;
    }

    result.appendCharPointer (copiedUpTo, p);
    return result;
}

juce::String StateJsonReader::checkText (const juce::String& text, const Limits& limits)
{
    if (text.getNumBytesAsUTF8() > static_cast<size_t> (limits.maxBytes))
        return "text larger than " + juce::String (limits.maxBytes) + " bytes";

    int depth = 0;
    juce::juce_wchar quote = 0;          // the quote of the open string, 0 outside strings
    juce::juce_wchar previous = 0;       // last two characters outside strings
    juce::juce_wchar beforePrevious = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;
                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
            continue;
        }

        // The framework's parser accepts strings in single quotes too.
        if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '{' || c == '[')
        {
            if (++depth > limits.maxDepth)
                return "nested deeper than " + juce::String (limits.maxDepth) + " levels";
        }
        else if (c == '}' || c == ']')
        {
            depth = std::max (0, depth - 1);
        }
        else if (c == '-')
        {
            // The framework takes whatever follows a minus sign (after white space) for the
            // first digit of an integer, so "-x0000..." would reach its accumulator unchecked.
            auto next = p;
            while (juce::CharacterFunctions::isWhitespace (*next))
                ++next;
            if (! isDigit (*next))
                return "malformed number";
        }
        // Digits after a point are a fraction only when a digit came before the point: the
        // framework reads a number that starts with a point ("-.5") as one integer.
        else if (isDigit (c) && ! isDigit (previous) && ! (previous == '.' && isDigit (beforePrevious)))
        {
            const bool exponent = previous == 'e' || previous == 'E'
                                  || ((previous == '+' || previous == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));
            int significant = c != '0' ? 1 : 0;

            while (isDigit (*p))
            {
                if (significant > 0 || *p != '0')
                    ++significant;
                ++p;
            }

            if (significant > (exponent ? maxExponentDigits : maxIntegerDigits))
                return "number with too many digits";

            beforePrevious = previous;
            previous = '0';
            continue;
        }

        beforePrevious = previous;
        previous = c;
    }

    return {};
}

juce::var StateJsonReader::parse (const juce::String& fullText, const Limits& limits, juce::String* error)
{
    // The text ends at its first zero character, as the check below sees it: the framework's
    // parser alone reads on past a zero that follows a minus sign.
    // Copied as bytes: re-encoding malformed UTF-8 could need more room than the bytes had.
    const auto* raw = fullText.toRawUTF8();
    const auto text = juce::String::fromUTF8 (raw, static_cast<int> (std::strlen (raw)));
    auto reason = checkText (text, limits);

    juce::var parsed;
    if (reason.isEmpty())
        if (const auto result = juce::JSON::parse (joinSurrogatePairs (withExactNumbers (text)), parsed); result.failed())
            reason = result.getErrorMessage();

    // A literal beyond the double range reads as an infinity, which no JSON text can hold:
    // it would be written back as null, and the value would change on the next save.
    if (reason.isEmpty() && ! allNumbersFinite (parsed, limits.maxDepth))
        reason = "number out of range";

    if (reason.isNotEmpty())
    {
        if (error != nullptr)
            *error = reason;
        return {};
    }

    return parsed;
}

float StateJsonReader::toFloat (const juce::var& value) noexcept
{
    if (value.isString())
    {
        try
        {
            return saturateToFloat (leadingNumber (value.toString()));
        }
        catch (...)
        {
            return 0.0f;
        }
    }

    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        return saturateToFloat (static_cast<double> (value));

    return 0.0f;
}

juce::String StateJsonReader::toText (const juce::var& value)
{
    return value.isObject() || value.isArray() ? juce::String() : value.toString();
}

bool StateJsonReader::toBool (const juce::var& value)
{
    // The framework's own conversion reads texts through an overflowing integer parser.
    if (value.isString())
        return value.toString().trim().equalsIgnoreCase ("true") || toFloat (value) != 0.0f;

    return value.isBool() || value.isInt() || value.isInt64() || value.isDouble() ? toFloat (value) != 0.0f : false;
}
