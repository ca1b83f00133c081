#include "state/StateJsonWriter.h"

#include <charconv>
#include <cmath>

namespace
{
constexpr int indentSize = 2;
constexpr const char* lineBreak = "\r\n";

std::string toChars (double value, std::chars_format format, int precision)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    jassert (result.ec == std::errc());
    return std::string (buffer, result.ptr);
}

// Trailing zeros of the fraction go down to one digit; the exponent loses its plus sign
// and leading zeros, and disappears when it is zero.
std::string shorten (const std::string& text)
{
    const auto ePos = text.find ('e');
    auto mantissa = text.substr (0, ePos);

    if (const auto point = mantissa.find ('.'); point != std::string::npos)
    {
        auto last = mantissa.find_last_not_of ('0');
        if (last == point)
            ++last;
        mantissa.erase (last + 1);
    }

    if (ePos == std::string::npos)
        return mantissa;

    auto exponent = text.substr (ePos + 1);
    const bool negative = ! exponent.empty() && exponent.front() == '-';
    if (! exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.erase (0, 1);

    exponent.erase (0, std::min (exponent.find_first_not_of ('0'), exponent.size()));

    if (exponent.empty())
        return mantissa;

    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

int decimalPlacesFor (double magnitude)
{
    if (magnitude < 1.0)
    {
        if (magnitude >= 1.0e-1) return 16;
        if (magnitude >= 1.0e-2) return 17;
        if (magnitude >= 1.0e-3) return 18;
        if (magnitude >= 1.0e-4) return 19;
        return 20;
    }

    if (magnitude < 1.0e1) return 15;
    if (magnitude < 1.0e2) return 14;
    if (magnitude < 1.0e3) return 13;
    if (magnitude < 1.0e4) return 12;
    if (magnitude < 1.0e5) return 11;
    return 10;
}

void writeEscapedUnit (juce::OutputStream& out, unsigned int unit)
{
    static constexpr char hex[] = "0123456789abcdef";
    const char text[] = { '\\', 'u', hex[(unit >> 12) & 15], hex[(unit >> 8) & 15], hex[(unit >> 4) & 15], hex[unit & 15] };
    out.write (text, sizeof (text));
}

void writeString (juce::OutputStream& out, const juce::String& text)
{
    out << '"';

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = static_cast<juce::uint32> (p.getAndAdvance());

        switch (c)
        {
            case '"':  out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\a': out << "\\a";  break;
            case '\b': out << "\\b";  break;
            case '\f': out << "\\f";  break;
            case '\t': out << "\\t";  break;
            case '\r': out << "\\r";  break;
            case '\n': out << "\\n";  break;

            default:
                if (c >= 32 && c < 127)
                {
                    out << static_cast<char> (c);
                }
                else if (c >= 0x10000 && c <= 0x10ffff)
                {
                    const auto v = c - 0x10000;
                    writeEscapedUnit (out, 0xd800 + (v >> 10));
                    writeEscapedUnit (out, 0xdc00 + (v & 0x3ff));
                }
                else
                {
                    writeEscapedUnit (out, c & 0xffff);
                }
                break;
        }
    }

    out << '"';
}

void writeSpaces (juce::OutputStream& out, int count)
{
    out.writeRepeatedByte (' ', static_cast<size_t> (count));
}

void writeValue (juce::OutputStream& out, const juce::var& value, int indent);

void writeArray (juce::OutputStream& out, const juce::Array<juce::var>& array, int indent)
{
    out << '[';

    if (! array.isEmpty())
    {
        out << lineBreak;

        for (int i = 0; i < array.size(); ++i)
        {
            writeSpaces (out, indent + indentSize);
            writeValue (out, array.getReference (i), indent + indentSize);
            out << (i < array.size() - 1 ? "," : "") << lineBreak;
        }

        writeSpaces (out, indent);
    }

    out << ']';
}

void writeObject (juce::OutputStream& out, juce::DynamicObject& object, int indent)
{
    out << '{' << lineBreak;

    const auto& properties = object.getProperties();

    for (int i = 0; i < properties.size(); ++i)
    {
        writeSpaces (out, indent + indentSize);
        writeString (out, properties.getName (i).toString());
        out << ": ";
        writeValue (out, properties.getValueAt (i), indent + indentSize);
        out << (i < properties.size() - 1 ? "," : "") << lineBreak;
    }

    writeSpaces (out, indent);
    out << '}';
}

void writeValue (juce::OutputStream& out, const juce::var& value, int indent)
{
    if (value.isString())
        writeString (out, value.toString());
    else if (value.isBool())
        out << (static_cast<bool> (value) ? "true" : "false");
    else if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto number = StateJsonWriter::formatNumber (static_cast<double> (value));
        out.write (number.data(), number.size());
    }
    else if (auto* array = value.getArray())
        writeArray (out, *array, indent);
    else if (auto* object = value.getDynamicObject())
        writeObject (out, *object, indent);
    else
        out << "null";   // void, undefined, methods and binary data have no JSON form
}
} // namespace

std::string StateJsonWriter::formatNumber (double value)
{
    if (! std::isfinite (value))
        return "null";

    const auto magnitude = std::abs (value);

    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return shorten (toChars (value, std::chars_format::scientific, 15));

    if (static_cast<double> (static_cast<int> (value)) == value)
        return toChars (value, std::chars_format::fixed, 1);

    return shorten (toChars (value, std::chars_format::fixed, decimalPlacesFor (magnitude)));
}

void StateJsonWriter::write (juce::OutputStream& out, const juce::var& value)
{
    writeValue (out, value, 0);
}

juce::String StateJsonWriter::toText (const juce::var& value)
{
    juce::MemoryOutputStream out (1024);
    write (out, value);
    return out.toUTF8();
}
