#pragma once

#include "presets/VelnorPresetManager.h"
#include "ui/VelnorLabel.h"

#include <memory>
#include <vector>

class PresetLibraryPage;

// The banks pane of the preset library: an "All Banks" tile alone on the top row, then one
// tile per bank (icon or artwork, name, preset count badge). A click narrows the manager's
// filter to that bank. The library page owns it and calls rebuild when the results change.
class PresetLibraryBanksSection : public juce::Component,
                                        public VelnorPresetManager::Listener
{
public:
    class BankComponent : public juce::Component
    {
    public:
        // Artwork drawn from a copy made once per size, so a large picture is not
        // resampled on every paint.
        class RoundedImageComponent : public juce::ImageComponent
        {
        public:
            explicit RoundedImageComponent (const juce::Image& artwork);
            void paint (juce::Graphics& g) override;
            void resized() override;

            const juce::Image& getScaledImage() const noexcept { return scaled; }

        private:
            juce::Image original;
            juce::Image scaled;
        };

        BankComponent (PresetLibraryBanksSection* owner, std::shared_ptr<VelnorPresetManager::Bank> bank, bool selected,
                       int count, VelnorParameterFloat* uiScale);

        void mouseUp (const juce::MouseEvent& e) override;
        void lookAndFeelChanged() override;
        void paint (juce::Graphics& g) override;
        void paintOverChildren (juce::Graphics& g) override;
        void resized() override;

        juce::Rectangle<int> getLabelStrip() const;
        juce::String getBadgeText() const { return formatCount (count); }

        PresetLibraryBanksSection* const owner;
        const std::shared_ptr<VelnorPresetManager::Bank> bank;
        VelnorParameterFloat* const uiScale;
        std::unique_ptr<juce::Component> image;
        VelnorLabel label { {}, {}, nullptr };
        const bool selected;
        const int count;

    private:
        juce::Colour iconColour { juce::Colours::black };
    };

    // Tile grid of the pane for a size, a scale and a number of bank tiles.
    struct Layout
    {
        juce::Rectangle<int> allBanks;
        std::vector<juce::Rectangle<int>> banks;
        juce::Point<int> contentSize;
        juce::Rectangle<int> viewport;
        int tileHeight = 0, tileWidth = 0, columnGap = 0, rowGap = 0, columns = 0;
    };
    static Layout computeLayout (int width, int height, float scale, int numBanks);

    // The badge text: up to 999 as is, then K and M with one decimal (the unit chosen after
    // rounding, so 999,950 reads 1.0M), above that "A LOT".
    static juce::String formatCount (int count);

    // Built by the library page, which outlives the pane; through it the pane reaches the
    // preset manager.
    PresetLibraryBanksSection (PresetLibraryPage* page, VelnorParameterFloat* uiScale);
    ~PresetLibraryBanksSection() override;

    void rebuild();
    void banksChanged (VelnorPresetManager&) override { rebuild(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::vector<std::unique_ptr<BankComponent>>& getTiles() const noexcept { return tiles; }
    juce::Component& getContent() noexcept { return content; }
    VelnorPresetManager& getManager() const noexcept { return manager; }

private:
    PresetLibraryPage* const owner;
    VelnorPresetManager& manager;
    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<BankComponent>> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetLibraryBanksSection)
};
