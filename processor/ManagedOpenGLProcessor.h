#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ManagedOpenGLRenderer;

// A processor whose editor may draw through OpenGL. The open editor's renderer registers
// itself in currentRenderer while its context is attached (message thread); the processor
// never dereferences it.
class ManagedOpenGLProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    // Whether the next editor should try OpenGL.
    virtual bool shouldUseOpenGL() { return false; }

    ManagedOpenGLRenderer* currentRenderer = nullptr;
};
