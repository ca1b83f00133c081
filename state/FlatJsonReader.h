#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A strict reader for flat JSON objects, whose members are strings, booleans, null, numbers
// or arrays of strings: the shape of the index cache and of each of its entries. It builds
// no juce::var tree, which for thousands of entries costs far more than the reading, and it
// refuses (returns false) whatever it does not read exactly as the guarded parser
// (parseJsonWithinLimits) would, so that callers can hand such text to that parser instead:
// other shapes, escapes the framework reads differently, bytes outside ASCII, anything after
// the object, and number forms outside JSON's grammar. A number of the grammar it takes
// exactly when the guarded parser does.
class FlatJsonReader
{
public:
    struct Value
    {
        enum class Type { string, boolean, null, number, stringArray };

        Type type = Type::null;
        juce::String text;              // a string, or a number's text; readMembers: a number's only
        std::string_view utf8;          // readMembers: a string's decoded UTF-8, valid during the call
        bool flag = false;              // a boolean
        juce::StringArray strings;      // an array of strings; readMembers: empty
        std::vector<std::string> utf8Strings;   // readMembers: an array's strings as decoded UTF-8
    };

    using MemberVisitor = std::function<void (const juce::String& name, Value& value)>;

    // As MemberVisitor, with the member's name as its decoded UTF-8 bytes and a string value
    // in Value::utf8, both valid only during the call: no text object is made for what the
    // caller merely compares or shares with an earlier equal text.
    using RawMemberVisitor = std::function<void (std::string_view name, Value& value)>;

    // Calls visit for each member of the object, in order; false when text is not such an
    // object (members visited until then are not taken back).
    static bool readObject (const char* text, size_t size, const MemberVisitor& visit);
    static bool readObject (const juce::String& text, const MemberVisitor& visit);
    static bool readMembers (const char* text, size_t size, const RawMemberVisitor& visit);
};
