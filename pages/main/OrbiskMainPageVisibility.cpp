#include "pages/main/OrbiskMainPageVisibility.h"

OrbiskMainPageVisibility OrbiskMainPageVisibility::compute (const Inputs& in) noexcept
{
    OrbiskMainPageVisibility v;
    const bool beatGrid = in.grid == 0 || in.grid == 1;
    const int chan = in.channelLink ? 1 : 0;
    const int echo = in.echoLink ? 1 : 0;
    const int fb = in.feedbackLink ? 1 : 0;

    v.bypassOverlay = ! in.active;
    v.stepsBox = in.grid == 1;
    v.tempoControls = beatGrid;
    v.hostTempoKnob = beatGrid && in.sync;
    v.tempoKnob = beatGrid && ! in.sync;
    v.snapNoteButtons = in.grid == 0;
    v.snapStepButton = in.grid == 1;
    v.beatViews = beatGrid;
    v.timeViews = ! beatGrid;

    v.leftDisplay = echo;
    v.rightDisplay = 4 * chan + 2 * echo + fb;
    v.firstEchoRight = chan;
    v.repeatEchoLeft = echo;
    v.repeatEchoRight = 2 * chan + echo;
    v.feedbackRight = fb;

    // An unknown behaviour index shows only the knobs that are not tied to one behaviour.
    v.chorusKnob = in.type == 0 || in.type == 3;
    v.modKnob = in.type == 1;
    v.sprayKnob = in.type == 2;
    v.modSpeedKnob = in.type != 2;
    v.grainSizeKnob = in.type == 2;
    v.crossfeedKnob = in.type != 3;
    v.pingPanKnob = in.type == 3;

    v.soundstageOverlay = ! in.soundstageOn;
    v.characterOverlay = ! in.characterOn;
    v.filterOverlay = ! in.filterOn;
    v.dynamicsOverlay = ! in.dynamicsOn;
    return v;
}
