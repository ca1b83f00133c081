#include "dsp/Mix.h"

namespace vlx::Mix
{
template class Algorithm<float, 2, 1, 2>;
template class Algorithm<float, 2, 1, 3>;
template class Effect<float, 2, 1, 2>;
template class Effect<float, 2, 1, 3>;
} // namespace vlx::Mix
