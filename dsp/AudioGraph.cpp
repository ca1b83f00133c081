#include "dsp/AudioGraph.h"

namespace vlx
{
template class AudioGraph<2>;
} // namespace vlx
