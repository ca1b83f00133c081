#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// A guided tour over one parent component: a faint wash over the parent and one speech
// bubble at a time, pointing at the step's area, with "Next i/n" and "Exit" (or, on the
// last step, a "Run Again" checkbox). Only the bubble takes the mouse. Sizes are fixed
// pixels, independent of the UI scale. Message thread only.
class TutorialManager : public juce::Button::Listener,
                        public juce::Timer
{
public:
    struct Step
    {
        juce::String text;
        std::function<juce::Rectangle<int>()> bounds;
        bool untargeted = false;
        std::function<void()> onShow;   // called each time the step is shown; may be empty
    };

    class StyledCheckbox : public juce::Component
    {
    public:
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        juce::String text;
        bool ticked = false;
    };

    class Bubble : public juce::Component,
                   public juce::Button::Listener
    {
    public:
        void resized() override;
        void paint (juce::Graphics&) override;
        void buttonClicked (juce::Button*) override;

        // The outline with its arrow (when it has a target), as painted.
        juce::Path makeShape() const;
        static juce::TextLayout layoutText (const juce::String& text, float width);

        std::function<void()> onNext, onExit;
        juce::String text;
        juce::Rectangle<int> textArea;
        juce::TextButton nextButton, exitButton;
        StyledCheckbox runAgainBox;
        bool isLast = false;
        juce::Point<float> arrowTarget;
        bool hasTarget = false;
    };

    class Overlay : public juce::Component
    {
    public:
        Overlay();
        void paint (juce::Graphics&) override;
        bool hitTest (int x, int y) override;

        std::unique_ptr<Bubble> bubble;
    };

    explicit TutorialManager (juce::Component& parent);
    ~TutorialManager() override;

    void addStep (const juce::String& text);
    void addStep (const juce::String& text, juce::Component* target);
    void addStep (const juce::String& text, std::function<juce::Rectangle<int>()> area);

    // Starts once the parent is visible and at least 50 x 50; an automatic start first asks
    // shouldStart. Nothing while a tour runs or a start is pending, nor over a parent that
    // clicks cannot reach (a pending start is dropped when its parent ends up there).
    void startWhenVisible (bool automatic = true);
    void start();
    void showStep (int index);
    void stop (bool notify);

    // Any button that the owner wires to the tour advances it by one step.
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    bool isRunning() const noexcept { return currentStep >= 0; }
    bool isWaiting() const noexcept { return waiting; }

    juce::Component& parent;
    std::vector<Step> steps;
    std::function<bool()> shouldStart;
    std::function<void (bool runAgain)> onFinished;
    std::unique_ptr<Overlay> overlay;
    int currentStep = -1;
    bool waiting = false;

private:
    bool parentReady() const;
    bool clicksReachParent() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialManager)
};
