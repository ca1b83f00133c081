#include "dsp/ChannelMixer.h"

namespace vlx::ChannelMixer
{
template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::ChannelMixer
