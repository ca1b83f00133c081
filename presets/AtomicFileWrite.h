#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Writes target through a hidden temporary sibling in the same folder that is flushed to
// disk and then renamed over target, so an existing file is replaced whole or not at all.
// The writer returns false to abandon the write. Fails when the folder is missing, the
// temporary file cannot be written or the rename fails; the temporary file never stays.
juce::Result writeFileAtomically (const juce::File& target,
                                  const std::function<bool (juce::OutputStream&)>& writer,
                                  size_t bufferSize = 16384);
