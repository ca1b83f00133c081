#include "state/FlatJsonReader.h"

#include "state/StateJsonReader.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
// Whether the guarded parser takes a number with a point or an exponent (the text from
// start, its digits from first). It puts a number that reads as a finite double other than
// zero in its exact form, which the framework always takes in. Zeros and numbers beyond the
// double's range keep their text, and then the framework's own rules decide: an exponent past
// 309 gives an infinity whatever the digits, one below -308 gives zero, and what lies between
// is read from at most 18 digits. Such numbers are rare, so the guarded parser is asked itself.
bool takenByGuardedParser (const char* start, const char* first, const char* last)
{
    double value = 0.0;
    const auto read = std::from_chars (first, last, value, std::chars_format::general);
    if (read.ec == std::errc() && read.ptr == last && value != 0.0)
        return true;

    StateJsonReader::Limits limits;
    limits.maxBytes = std::numeric_limits<int>::max();
    return StateJsonReader::parse ("[" + juce::String (start, static_cast<size_t> (last - start)) + "]", limits).isArray();
}

class Cursor
{
public:
    Cursor (const char* text, size_t size) : p (text), end (text + size) {}

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool take (char c)
    {
        skipSpace();
        if (p < end && *p == c)
        {
            ++p;
            return true;
        }
        return false;
    }

    bool peek (char c)
    {
        skipSpace();
        return p < end && *p == c;
    }

    bool atEnd()
    {
        skipSpace();
        return p == end;
    }

    bool takeWord (const char* word)
    {
        skipSpace();
        const auto length = std::strlen (word);
        if (static_cast<size_t> (end - p) < length || std::memcmp (p, word, length) != 0)
            return false;
        p += length;
        return true;
    }

    // A string of ASCII text. Escapes are those the framework reads alike; a \u escape is
    // taken only when it names a character of the Basic Multilingual Plane that is not a
    // surrogate and not zero.
    bool string (juce::String& result)
    {
        if (! rawString())
            return false;

        result = juce::String::fromUTF8 (buffer.data(), static_cast<int> (buffer.size()));
        return true;
    }

    // As string, leaving the decoded bytes in buffer.
    bool rawString()
    {
        if (! take ('"'))
            return false;

        buffer.clear();

        while (p < end)
        {
            // Plain characters are copied a run at a time.
            const auto* run = p;
            while (p < end && *p != '"' && *p != '\\'
                   && static_cast<unsigned char> (*p) >= 0x20 && static_cast<unsigned char> (*p) < 0x80)
                ++p;

            buffer.append (run, static_cast<size_t> (p - run));

            if (p >= end)
                return false;

            const auto c = *p++;

            if (c == '"')
                return true;

            if (c != '\\')
                return false;   // a control character or a byte beyond ASCII

            if (p >= end)
                return false;

            switch (*p++)
            {
                case '"':  buffer += '"';  break;
                case '\\': buffer += '\\'; break;
                case '/':  buffer += '/';  break;
                case 'a':  buffer += '\a'; break;
                case 'b':  buffer += '\b'; break;
                case 'f':  buffer += '\f'; break;
                case 'n':  buffer += '\n'; break;
                case 'r':  buffer += '\r'; break;
                case 't':  buffer += '\t'; break;
                case 'u':
                {
                    if (end - p < 4)
                        return false;

                    juce::uint32 code = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (*p++));
                        if (digit < 0)
                            return false;
                        code = (code << 4) | static_cast<juce::uint32> (digit);
                    }

                    if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                        return false;

                    appendUtf8 (code);
                    break;
                }
                default:
                    return false;
            }
        }

        return false;
    }

    const std::string& decoded() const noexcept { return buffer; }

    // A number in JSON's own grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, taken
    // exactly when the guarded parser takes it. Any other run of number characters is
    // refused, so the guarded parser decides about it.
    bool number (juce::String& result)
    {
        skipSpace();
        const auto* start = p;

        const auto digits = [this]
        {
            const auto* first = p;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
            return p - first;
        };

        if (p < end && *p == '-')
            ++p;

        const auto* integer = p;
        const auto integerDigits = digits();
        if (integerDigits == 0 || (integerDigits > 1 && *integer == '0'))
            return false;

        bool decimal = false;

        if (p < end && *p == '.')
        {
            ++p;
            decimal = true;
            if (digits() == 0)
                return false;
        }

        std::ptrdiff_t exponentDigits = 0;

        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            decimal = true;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;

            // Leading zeros of an exponent are not counted: the guarded parser skips them too.
            const auto* exponent = p;
            while (p < end && *p == '0')
                ++p;
            exponentDigits = digits();
            if (p == exponent)
                return false;
        }

        // "12abc" or "1-2" is no number.
        if (p < end && (juce::CharacterFunctions::isLetterOrDigit (*p) || *p == '-' || *p == '+' || *p == '.'))
            return false;

        // The guarded parser refuses an integer part beyond 18 digits and an exponent beyond
        // 9 digits, which the framework would accumulate with an overflow.
        if (integerDigits > 18 || exponentDigits > 9)
            return false;

        if (decimal && ! takenByGuardedParser (start, integer, p))
            return false;

        result = juce::String (start, static_cast<size_t> (p - start));
        return true;
    }

private:
    void appendUtf8 (juce::uint32 code)
    {
        if (code < 0x80)
        {
            buffer += static_cast<char> (code);
        }
        else if (code < 0x800)
        {
            buffer += static_cast<char> (0xc0 | (code >> 6));
            buffer += static_cast<char> (0x80 | (code & 0x3f));
        }
        else
        {
            buffer += static_cast<char> (0xe0 | (code >> 12));
            buffer += static_cast<char> (0x80 | ((code >> 6) & 0x3f));
            buffer += static_cast<char> (0x80 | (code & 0x3f));
        }
    }

    const char* p;
    const char* const end;
    std::string buffer;
};

// A string is left in value.utf8 only; makeText also gives it as value.text.
bool readValue (Cursor& in, FlatJsonReader::Value& value, bool makeText)
{
    using Type = FlatJsonReader::Value::Type;

    value.text.clear();
    value.utf8 = {};
    value.strings.clear();
    value.utf8Strings.clear();
    value.flag = false;

    if (in.peek ('"'))
    {
        value.type = Type::string;
        if (! in.rawString())
            return false;

        value.utf8 = in.decoded();
        if (makeText)
            value.text = juce::String::fromUTF8 (value.utf8.data(), static_cast<int> (value.utf8.size()));
        return true;
    }

    if (in.take ('['))
    {
        value.type = Type::stringArray;
        if (in.take (']'))
            return true;

        do
        {
            if (! in.rawString())
                return false;

            if (makeText)
                value.strings.add (juce::String::fromUTF8 (in.decoded().data(), static_cast<int> (in.decoded().size())));
            else
                value.utf8Strings.push_back (in.decoded());
        }
        while (in.take (','));

        return in.take (']');
    }

    if (in.takeWord ("true"))   { value.type = Type::boolean; value.flag = true;  return true; }
    if (in.takeWord ("false"))  { value.type = Type::boolean; value.flag = false; return true; }
    if (in.takeWord ("null"))   { value.type = Type::null; return true; }

    value.type = Type::number;
    return in.number (value.text);
}
} // namespace

namespace
{
bool readMembersOf (const char* text, size_t size, bool makeText, const FlatJsonReader::RawMemberVisitor& visit)
{
    using Value = FlatJsonReader::Value;

    Cursor in (text, size);

    if (! in.take ('{'))
        return false;

    if (! in.take ('}'))
    {
        std::string name;
        Value value;

        do
        {
            if (! in.rawString())
                return false;

            name = in.decoded();

            // The framework refuses an empty member name.
            if (name.empty() || ! in.take (':') || ! readValue (in, value, makeText))
                return false;

            visit (name, value);
        }
        while (in.take (','));

        if (! in.take ('}'))
            return false;
    }

    return in.atEnd();
}
} // namespace

bool FlatJsonReader::readMembers (const char* text, size_t size, const RawMemberVisitor& visit)
{
    return readMembersOf (text, size, false, visit);
}

bool FlatJsonReader::readObject (const char* text, size_t size, const MemberVisitor& visit)
{
    return readMembersOf (text, size, true, [&visit] (std::string_view name, Value& value)
    {
        visit (juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())), value);
    });
}

bool FlatJsonReader::readObject (const juce::String& text, const MemberVisitor& visit)
{
    return readObject (text.toRawUTF8(), text.getNumBytesAsUTF8(), visit);
}
