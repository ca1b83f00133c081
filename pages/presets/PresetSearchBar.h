#pragma once

#include "ui/VelnorExitButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorOpenPathButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class DelayedLambdaCaller;
class VelnorParameterFloat;

// The library's search strip: a debounced search field between a bank chip on the left
// and filter chips on the right, drawn as joined boxes. It never talks to the preset
// manager: the owner copies the filter into it and reacts to its callbacks.
class PresetSearchBar : public juce::Component,
                        public juce::TextEditor::Listener
{
public:
    static constexpr int debounceMs = 250;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void banksRequested (PresetSearchBar& bar) = 0;
        virtual void searchTextChanged (PresetSearchBar& bar) = 0;
        virtual void filtersRequested (PresetSearchBar& bar) = 0;
        virtual void filtersCleared (PresetSearchBar& bar) = 0;
    };

    // A chip: icon and text; the bar draws the box around it.
    class Filter : public juce::Component
    {
    public:
        Filter (PresetSearchBar* owner, const juce::Path& iconPath, const juce::String& text, bool isBank,
                VelnorParameterFloat* uiScale);

        // Text width in the label font plus the icon and its gap, whole pixels.
        int getPreferredWidth();

        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics&) override {}
        void resized() override;

        PresetSearchBar* const owner;
        const bool isBank;
        VelnorParameterFloat* const uiScale;
        VelnorOpenPathButton icon;
        VelnorLabel label;
    };

    explicit PresetSearchBar (VelnorParameterFloat* uiScale);
    ~PresetSearchBar() override;

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void updateFilters();
    void updateDimming();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

    bool isDebouncePending() const noexcept { return pendingCaller != nullptr; }

    // A value as a chip shows it: its first ten characters.
    static juce::String chipText (const juce::String& value);

    VelnorParameterFloat* const uiScale;
    juce::String bankName;
    juce::String category;
    juce::String author;
    juce::StringArray tags;
    std::unique_ptr<Filter> bankChip;
    VelnorOpenPathButton searchIcon;
    juce::TextEditor searchEditor;
    VelnorExitButton clearTextButton;
    std::vector<std::unique_ptr<Filter>> filterChips;     // tags, author, category
    VelnorExitButton clearFiltersButton;
    bool banksOpen = false;
    bool filtersOpen = false;

private:
    void applyHint();
    void applyEditorFont();
    void clearText();

    juce::ListenerList<Listener> listeners;

    // The debounce timer of the last edit, owned by the bar; null when nothing is pending.
    DelayedLambdaCaller* pendingCaller = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSearchBar)
};
