#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class DisplayChannelDB;

// A component that reads meter rings (written on the audio thread) on the message thread
// and reduces everything written since its last visit to one value.
class MeterDisplayBase : public juce::Component
{
public:
    MeterDisplayBase() = default;
    ~MeterDisplayBase() override = default;

    // Appends a source and returns its index; -1 (nothing added) for null.
    virtual int addSource (DisplayChannelDB* source);
    virtual bool removeSource (int index);
    virtual bool clearSources();
    virtual void setSource (int index, DisplayChannelDB* source);
    virtual bool removeAllSources();
    virtual void setRange (float start, float end);

    // Reduce the pairs from *readIndex up to writeIndex (or to the ring's end when it
    // wrapped) together with the pair before *readIndex, and advance *readIndex.
    virtual float getMinimumSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const;
    virtual float getMaximumSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const;
    virtual float getMeanSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const;

    int getNumSources() const noexcept { return static_cast<int> (sources.size()); }
    DisplayChannelDB* getSource (int index) const noexcept;

protected:
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    std::vector<DisplayChannelDB*> sources;
};
