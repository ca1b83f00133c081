#pragma once

#include "ui/ScalableMultiPageOpenGLEditor.h"

// The editor shell typed on a product's processor; products derive from it and supply
// their pages.
template <typename ProcessorType>
class VelnorAudioProcessorEditor : public ScalableMultiPageOpenGLEditor
{
public:
    VelnorAudioProcessorEditor (ProcessorType& product, std::unique_ptr<VelnorLookAndFeel> productLookAndFeel)
        : ScalableMultiPageOpenGLEditor (product, std::move (productLookAndFeel)),
          processor (&product)
    {
    }

    ProcessorType* getProductProcessor() const noexcept { return processor; }

protected:
    // The same object as the shell's processor, with the product's type.
    ProcessorType* const processor;
};
