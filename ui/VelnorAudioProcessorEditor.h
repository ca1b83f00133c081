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
          productProcessor (&product)
    {
    }

    ProcessorType* getProductProcessor() const noexcept { return productProcessor; }

protected:
    ProcessorType* const productProcessor;
};
