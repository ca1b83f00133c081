#pragma once

#include "presets/Preset.h"
#include "ui/VelnorClosedPathButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VelnorParameterFloat;

// One row of the library's results: a favourite heart and the NAME, CATEGORY, AUTHOR and
// BANK cells, sized by the header's column widths (at UI scale 1). Reports a click on the
// row and a click on the heart; what they do is the owner's business.
class VelnorPresetComponent : public juce::Component,
                              public juce::Button::Listener
{
public:
    class PresetLabel : public juce::Label
    {
    public:
        explicit PresetLabel (VelnorParameterFloat* uiScale);
        void paint (juce::Graphics& g) override;

        VelnorParameterFloat* const uiScale;
        bool placeholder = false;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetClicked (VelnorPresetComponent& row) = 0;
        virtual void favouriteClicked (VelnorPresetComponent& row) = 0;
    };

    VelnorPresetComponent (std::shared_ptr<Preset> preset, const juce::String& bankName, VelnorParameterFloat* uiScale);
    ~VelnorPresetComponent() override;

    void setColumnWidths (const std::vector<int>& widths);
    void setSelected (bool selected);
    bool isSelected() const noexcept { return selected; }

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void mouseUp (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    const std::shared_ptr<Preset> preset;
    const juce::String bankName;
    VelnorParameterFloat* const uiScale;
    VelnorClosedPathButton favouriteButton;
    PresetLabel nameLabel, categoryLabel, authorLabel, bankLabel;
    std::vector<int> columnWidths = std::vector<int> (5, 0);

private:
    void applyColours();

    bool selected = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorPresetComponent)
};
