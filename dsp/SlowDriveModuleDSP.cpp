#include "dsp/SlowDriveModuleDSP.h"

namespace vlx
{
template class SlowDriveModuleDSP<2, 0, false>;
} // namespace vlx
