#include "ui/MeterDisplayBase.h"

#include "dsp/DisplayChannelDB.h"

#include <algorithm>

namespace
{
// The span a read covers: [r, end), and where the next read starts.
struct Span
{
    int begin, end, next;
    std::pair<float, float> seed;
};

Span readSpan (const DisplayChannelDB& ring, int w, int r)
{
    const int n = ring.getRingSize();
    const bool valid = r >= 0 && r <= w && w < n;
    // Masked by the ring, so r = 0 seeds from the last pair.
    const auto seed = ring.getPair (static_cast<int> (static_cast<juce::uint32> (r) - 1u));
    return { juce::jlimit (0, n, r), valid ? w : n, valid ? w : 0, seed };
}

// The largest max (or smallest min) of the seed and the new pairs.
float extremeSince (const DisplayChannelDB& ring, int w, int* readIndex, bool largest)
{
    const auto span = readSpan (ring, w, *readIndex);
    float result = largest ? span.seed.second : span.seed.first;
    for (int i = span.begin; i < span.end; ++i)
    {
        const auto p = ring.getPair (i);
        result = largest ? std::max (result, p.second) : std::min (result, p.first);
    }

    *readIndex = span.next;
    return result;
}
} // namespace

int MeterDisplayBase::addSource (DisplayChannelDB* source)
{
    if (source == nullptr)
        return -1;

    sources.push_back (source);
    return static_cast<int> (sources.size()) - 1;
}

bool MeterDisplayBase::removeSource (int index)
{
    if (index < 0 || index >= getNumSources())
        return false;

    sources.erase (sources.begin() + index);
    return true;
}

bool MeterDisplayBase::clearSources()
{
    sources.clear();
    return false;
}

void MeterDisplayBase::setSource (int index, DisplayChannelDB* source)
{
    if (index >= 0 && index < getNumSources())
        sources[static_cast<std::size_t> (index)] = source;
}

bool MeterDisplayBase::removeAllSources()
{
    sources.clear();
    return true;
}

void MeterDisplayBase::setRange (float start, float end)
{
    rangeStart = start;
    rangeEnd = end;
}

DisplayChannelDB* MeterDisplayBase::getSource (int index) const noexcept
{
    return index >= 0 && index < getNumSources() ? sources[static_cast<std::size_t> (index)] : nullptr;
}

float MeterDisplayBase::getMaximumSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const
{
    return extremeSince (ring, writeIndex, readIndex, true);
}

float MeterDisplayBase::getMinimumSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const
{
    return extremeSince (ring, writeIndex, readIndex, false);
}

float MeterDisplayBase::getMeanSince (const DisplayChannelDB& ring, int writeIndex, int* readIndex) const
{
    const auto span = readSpan (ring, writeIndex, *readIndex);
    const auto mid = [] (std::pair<float, float> p) { return (p.first + p.second) * 0.5f; };

    float result = mid (span.seed);
    if (span.begin < span.end - 1)
    {
        // The seed takes the place of the pair at r; the divisor is the number of new pairs.
        float sum = result;
        for (int i = span.begin + 1; i < span.end; ++i)
            sum += mid (ring.getPair (i));
        result = sum / static_cast<float> (span.end - span.begin);
    }

    *readIndex = span.next;
    return result;
}
