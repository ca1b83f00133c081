#include "dsp/PeakMeter.h"

namespace vlx
{
template class MeterOfKind<PeakMeter::Kind, float, 2, 1>;
} // namespace vlx
