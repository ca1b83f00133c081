#include "dsp/RmsMeter.h"

namespace vlx
{
template class MeterOfKind<RmsMeter::Kind, float, 2, 1>;
} // namespace vlx
