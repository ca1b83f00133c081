#pragma once

#include "presets/SyncOutcome.h"
#include "ui/ModalBox.h"
#include "ui/SimpleButton.h"
#include "ui/VelnorLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VelnorParameterFloat;

// Darkens the whole editor and explains a failed factory preset installation: a sentence
// for the failure code, the support code, where it failed, and two buttons. "COPY DETAILS"
// puts a plain-text report on the clipboard; "OK" hides the overlay and runs onAcknowledge.
// While visible it takes every mouse press over the editor. Message thread.
class SyncErrorOverlay : public ModalBox
{
public:
    explicit SyncErrorOverlay (VelnorParameterFloat* uiScale);
    ~SyncErrorOverlay() override = default;

    void mouseDown (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Copies the failure and rebuilds the message lines.
    void setOutcome (const SyncOutcome& failure);

    // "VL-SYNC-nn@<payload version>": what "sync_error_acknowledged" stores once seen.
    static juce::String getFailureKey (const SyncOutcome& failure);

    // The lines the box shows for a failure, in order.
    static juce::StringArray createMessageLines (const SyncOutcome& failure);

    // The clipboard report: eight "name: value" lines, then the log's last 4000 characters
    // when the log file exists.
    static juce::String createReport (const SyncOutcome& failure);

    void copyDetails();
    void dismiss();

    const SyncOutcome& getOutcome() const noexcept { return outcome; }
    const juce::StringArray& getLines() const noexcept { return lines; }
    juce::Rectangle<int> getBoxBounds() const noexcept { return boxBounds; }
    juce::Rectangle<int> getTextBounds() const noexcept { return textBounds; }
    juce::Button& getCopyButton() noexcept { return copyButton; }
    juce::Button& getOkButton() noexcept { return okButton; }
    const VelnorLabel& getTitle() const noexcept { return title; }

    std::function<void()> onAcknowledge;

    static constexpr int maxLogTailCharacters = 4000;

private:
    VelnorLabel title;
    SimpleButton copyButton;
    SimpleButton okButton;
    SyncOutcome outcome;
    juce::StringArray lines;
    juce::Rectangle<int> boxBounds;
    juce::Rectangle<int> titleBounds;
    juce::Rectangle<int> textBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SyncErrorOverlay)
};
