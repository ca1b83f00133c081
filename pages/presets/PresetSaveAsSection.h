#pragma once

#include "ui/FilledButton.h"
#include "ui/VelnorClosedPathButton.h"
#include "ui/VelnorLabel.h"
#include "ui/VelnorOpenPathButton.h"
#include "ui/VelnorTextEditor.h"

class PresetSavePage;
class VelnorParameterFloat;

// The top strip of the save page: the name field with its favourite mark, SET AS DEFAULT,
// SAVE TO USER and SAVE AS ... . The page listens to the buttons; the strip tells the page
// about name edits and Return in the name field.
class PresetSaveAsSection : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener
{
public:
    // Built by the save page, which outlives the strip.
    PresetSaveAsSection (PresetSavePage* owner, VelnorParameterFloat* uiScale);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;

    PresetSavePage* const owner;
    VelnorParameterFloat* const uiScale;
    VelnorOpenPathButton icon;
    VelnorLabel titleLabel;
    FilledButton setDefaultButton;
    VelnorTextEditor nameEditor;
    VelnorClosedPathButton favouriteButton;
    FilledButton saveToUserButton;
    FilledButton saveAsButton;
};
