#include "state/HostStateBlock.h"

#include "state/StateJsonWriter.h"

#include <cstring>

void HostStateBlock::write (const juce::var& object, juce::MemoryBlock& dest)
{
    juce::MemoryOutputStream text;
    StateJsonWriter::write (text, object);

    dest.setSize (std::max (minimumSize, text.getDataSize()), false);
    dest.fillWith (0);
    dest.copyFrom (text.getData(), 0, text.getDataSize());
}

juce::var HostStateBlock::read (const void* data, int sizeInBytes, juce::String& error)
{
    const auto limits = getLimits();

    if (data == nullptr || sizeInBytes <= 0)
    {
        error = "empty block";
        return {};
    }

    // A block of minimumSize bytes or more may carry no terminating zero.
    const auto* bytes = static_cast<const char*> (data);
    const auto* zero = static_cast<const char*> (std::memchr (bytes, 0, static_cast<size_t> (sizeInBytes)));
    const auto length = zero != nullptr ? static_cast<size_t> (zero - bytes) : static_cast<size_t> (sizeInBytes);

    if (length == 0)
    {
        error = "empty text";
        return {};
    }

    if (length > static_cast<size_t> (limits.maxBytes))
    {
        error = "block of " + juce::String (static_cast<juce::int64> (length)) + " bytes is too large";
        return {};
    }

    if (! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (length)))
    {
        error = "text is not UTF-8";
        return {};
    }

    const auto text = juce::String::fromUTF8 (bytes, static_cast<int> (length));
    auto parsed = StateJsonReader::parse (text, limits, &error);

    if (parsed.getDynamicObject() == nullptr)   // arrays count as objects for isObject()
    {
        if (error.isEmpty())
            error = "not a JSON object";
        return {};
    }

    return parsed;
}

std::unique_ptr<juce::XmlElement> HostStateBlock::parsePropertiesXml (const juce::String& text, juce::String& error)
{
    // Processing instructions other than the leading declaration are refused too: the
    // framework's reader skips one as white space, then rolls back to it to read the text
    // that follows, and never moves on.
    const auto body = text.trimStart();
    const auto instruction = body.indexOf ("<?");
    const auto leadingDeclarationEnd = instruction == 0 ? body.indexOf ("?>") : -1;

    if (text.contains ("<!") || instruction > 0
        || (instruction == 0 && (leadingDeclarationEnd < 0 || body.indexOf (leadingDeclarationEnd, "<?") >= 0)))
    {
        error = "unsupported XML construct";
        return {};
    }

    // Every '<' that is not a closing tag or the declaration may open an element; their
    // count bounds the reader's nesting whatever the document's shape.
    int elements = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '<' && p[1] != '/' && p[1] != '?' && ++elements > maxXmlElements)
        {
            error = "more than " + juce::String (maxXmlElements) + " XML elements";
            return {};
        }

    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml == nullptr)
        error = "not XML: " + document.getLastParseError();

    return xml;
}
