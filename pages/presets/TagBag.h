#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VelnorParameterFloat;

// A scrollable bag of chips (a name and an optional count) in wrapped, justified rows.
// Chips can be selected, disabled or removable; the bag reports clicks and never changes
// its chips itself: the owner clears and rebuilds it. Message thread only.
class TagBag : public juce::Component
{
public:
    struct Tag
    {
        enum Flags
        {
            selected = 1,
            enabled = 4,
            removable = 8,
            addButton = 16
        };

        juce::String name;
        int flags = enabled;
        int order = 0;          // larger first
        int count = -1;         // -1 shows none
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tagClicked (TagBag& bag, const juce::String& name) = 0;
        virtual void tagRemoved (TagBag& bag, const juce::String& name) = 0;
        virtual void addTagRequested (TagBag& bag) = 0;
    };

    class TagComponent : public juce::Component
    {
    public:
        TagComponent (TagBag* owner, const Tag& tag, VelnorParameterFloat* uiScale);

        // Preferred size at UI scale 1.
        juce::Point<int> getIdealSize();

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        bool isInRemoveZone (juce::Point<int> p) const;

        TagBag* const owner;
        const juce::String name;
        const int flags;
        const int order;
        const int count;
        VelnorParameterFloat* const uiScale;
        bool hoverRemove = false;
    };

    TagBag (VelnorParameterFloat* uiScale, bool withAddChip);
    ~TagBag() override;

    void addTag (const Tag& tag, bool sortAndLayoutNow);
    void clearTags();
    void sortAndLayout();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void resized() override;

    // The greedy justified row layout: chip widths at scale 1 in display order, the bag's
    // width and the scale. Gives each chip's bounds and the content height.
    struct Layout
    {
        std::vector<juce::Rectangle<int>> bounds;
        int contentHeight = 0;
    };
    static Layout computeLayout (const std::vector<float>& preferredWidths, float width, float scale);

    const std::vector<std::unique_ptr<TagComponent>>& getTags() const noexcept { return tags; }
    TagComponent* getAddChip() const noexcept { return addChip.get(); }
    juce::Component& getContent() noexcept { return content; }

private:
    friend class TagComponent;

    VelnorParameterFloat* const uiScale;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<std::unique_ptr<TagComponent>> tags;
    std::unique_ptr<TagComponent> addChip;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagBag)
};
