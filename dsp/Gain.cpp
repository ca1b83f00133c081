#include "dsp/Gain.h"

namespace vlx::Gain
{
template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Gain
