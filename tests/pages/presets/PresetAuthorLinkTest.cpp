#include "pages/presets/PageTestSupport.h"
#include "pages/presets/PresetAuthorLink.h"

namespace
{
class RecordingLink : public PresetAuthorLink
{
public:
    RecordingLink() : PresetAuthorLink (nullptr) { setSize (200, 24); }
    void openUrl (const juce::URL& address) override { opened.add (address.toString (false)); }
    juce::StringArray opened;
};
} // namespace

TEST (PresetAuthorLink, OpensOnlyWebAddressesOnAReleaseWithoutDrag)
{
    REQUIRE_DESKTOP();

    struct Row { const char* address; bool opens; };
    const Row rows[] = {
        { "https://example.com/ann", true },
        { "http://example.com", true },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "example.com", false },
        { "", false },
    };

    for (const auto& row : rows)
    {
        RecordingLink link;
        link.setAddress (juce::URL (row.address));
        EXPECT_EQ (link.getTooltip(), juce::URL (row.address).toString (false)) << row.address;

        Mouse::drag (link, { 10, 10 }, { 60, 10 });
        EXPECT_TRUE (link.opened.isEmpty()) << row.address << " opened after a drag";

        Mouse::click (link, { 10, 10 });
        EXPECT_EQ (link.opened.size(), row.opens ? 1 : 0) << row.address;
    }
}
