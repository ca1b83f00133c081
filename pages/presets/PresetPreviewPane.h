#pragma once

#include "pages/presets/PresetAuthorLink.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorOpenPathButton.h"
#include "ui/VelnorPage.h"
#include "ui/VelnorTextEditor.h"

#include <memory>

class VelnorParameterFloat;

// The body of the library's and the save page's preview panes: a live, scaled copy of the main
// page on the left and, on the right, a scrolling column of glyph-and-label rows about a preset
// (name, description, category, author with its link, tags). Display only.
class PresetPreviewPane : public juce::Component
{
public:
    // A value row in the placeholder style: "empty" in italics at half opacity, else the
    // value upright.
    static void showValue (VelnorLabel& label, const juce::String& value);

    // Geometry of the pane for its size, the page size and the UI scale.
    struct Layout
    {
        int top = 0, avail = 0, half = 0;
        float scale = 0.0f;             // the preview page's drawing scale
        float x = 0.0f, y = 0.0f;       // where the scaled preview is drawn
        juce::Rectangle<int> pageBounds;    // the preview page's own bounds before the transform
        int infoX = 0, infoW = 0;
    };

    // The margins above and below the preview are lengths at scale 1; the panes differ in them.
    static Layout computeLayout (int width, int height, int pageWidth, int pageHeight, float s, float topMargin,
                                 float bottomMargin);

    PresetPreviewPane (std::unique_ptr<VelnorPage> preview, VelnorParameterFloat* uiScale);
    ~PresetPreviewPane() override;

    void paint (juce::Graphics& g) override;

    // The tags line: as many leading tags as fit the label's width, all of them in the tooltip;
    // "empty" in the placeholder style, and no tooltip, without tags.
    void updateTagsSummary();

    std::unique_ptr<VelnorPage> preview;
    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    VelnorOpenPathButton nameIcon;
    VelnorLabel nameLabel;
    VelnorTextEditor descriptionView;
    VelnorOpenPathButton categoryIcon;
    VelnorLabel categoryLabel;
    VelnorOpenPathButton authorIcon;
    VelnorLabel authorLabel;
    PresetAuthorLink websiteLink;
    VelnorOpenPathButton tagsIcon;
    VelnorLabel tagsLabel;
    juce::StringArray tags;
    juce::Point<int> pageSize;

protected:
    // Places the preview page and the rows from the name down to the tags; returns the y of the
    // tags row. Rows after it are the pane's own.
    int layOutCommonRows (const Layout& layout, float s);

    // A glyph and its label centred in the column, moved 4·s to the left.
    void placeRow (juce::Component& icon, VelnorLabel& label, int y, const Layout& layout, float s);

    // The column takes contentHeight and is centred beside the preview, scrolling when taller.
    void fitColumn (const Layout& layout, int contentHeight);

    // A row glyph that is not the name's: drawn at alpha 0.75 and deaf to the mouse.
    static void setUpRowIcon (juce::Component& icon);

    // A value row's label: font height 16, left-justified, alpha 0.75.
    static void setUpRowLabel (VelnorLabel& label);
};
