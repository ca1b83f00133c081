#include "dsp/SlowDrive.h"

#include <algorithm>

namespace vlx::SlowDrive
{
template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    typename Module::Controls controls;
    controls.driveDb = dsp.driveDb;
    controls.hardnessPercent = dsp.hardnessPercent;
    controls.rmsLevelDb = dsp.rmsLevelDb;
    controls.rmsAttackMs = dsp.rmsAttackMs;
    controls.rmsReleaseMs = dsp.rmsReleaseMs;
    controls.highpassHz = dsp.highpassHz;
    controls.headroomDb = dsp.headroomDb;
    controls.outputGain = dsp.outputGain;
    module.setControls (controls, snap);

    passThrough = ! dsp.enabled;

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    if (passThrough)
    {
        if (out != in)
            std::copy (in, in + numFrames, out);
        return;
    }

    static_assert (sizeof (Frame) == 2 * sizeof (float), "frames are two packed floats");
    module.processRun (in[0].data(), out[0].data(), numFrames);

    module.sanitise();
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::SlowDrive
