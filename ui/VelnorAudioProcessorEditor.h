#pragma once

#include "ui/ScalableMultiPageOpenGLEditor.h"

// The editor shell typed on a product's processor; products derive from it and supply
// their pages.
template <typename ProcessorType>
class VelnorAudioProcessorEditor : public ScalableMultiPageOpenGLEditor
{
public:
    VelnorAudioProcessorEditor (ProcessorType& processor, std::unique_ptr<VelnorLookAndFeel> lookAndFeel)
        : ScalableMultiPageOpenGLEditor (processor, std::move (lookAndFeel)),
          productProcessor (&processor)
    {
    }

    ProcessorType* getProductProcessor() const noexcept { return productProcessor; }

protected:
    ProcessorType* const productProcessor;
};
