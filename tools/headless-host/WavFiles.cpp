#include "tools/headless-host/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace orbisk::host
{
std::optional<AudioClip> readWav (const juce::File& file, juce::String& error)
{
    juce::WavAudioFormat format;
    auto stream = file.createInputStream();

    if (stream == nullptr)
    {
        error = "cannot open " + file.getFullPathName();
        return std::nullopt;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

    if (reader == nullptr)
    {
        error = file.getFullPathName() + " is not a readable WAV file";
        return std::nullopt;
    }

    // AudioBuffer lengths are int; refuse what would not fit rather than truncate.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels == 0)
    {
        error = file.getFullPathName() + " is empty or too long";
        return std::nullopt;
    }

    AudioClip clip;
    clip.sampleRate = reader->sampleRate;
    clip.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));

    if (! reader->read (&clip.samples, 0, clip.samples.getNumSamples(), 0, true, true))
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return std::nullopt;
    }

    return clip;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
               juce::String& error, int bitsPerSample)
{
    if (! file.getParentDirectory().createDirectory())
    {
        error = "cannot create the folder of " + file.getFullPathName();
        return false;
    }

    // Write beside the target and move into place, so a failed run leaves no half file.
    juce::TemporaryFile temporary (file);
    juce::WavAudioFormat format;
    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()),
                                    bitsPerSample, {}, 0));

        if (writer == nullptr)
        {
            error = "WAV does not support " + juce::String (samples.getNumChannels()) + " channels at "
                    + juce::String (bitsPerSample) + " bits";
            return false;
        }

        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()))
        {
            error = "cannot write the samples of " + file.getFullPathName();
            return false;
        }
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot replace " + file.getFullPathName();
        return false;
    }

    return true;
}
} // namespace orbisk::host
