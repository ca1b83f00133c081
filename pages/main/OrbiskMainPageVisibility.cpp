#include "pages/main/OrbiskMainPageVisibility.h"

OrbiskMainPageVisibility OrbiskMainPageVisibility::compute (const Inputs& in) noexcept
{
    OrbiskMainPageVisibility v;
    const auto grid = gridModeFromIndex (in.grid);
    const bool beatGrid = grid != OrbiskGridMode::milliseconds;

    v.bypassOverlay = ! in.active;
    v.stepsBox = grid == OrbiskGridMode::steps;
    v.tempoControls = beatGrid;
    v.hostTempoKnob = beatGrid && in.sync;
    v.tempoKnob = beatGrid && ! in.sync;
    v.snapNoteButtons = grid == OrbiskGridMode::notes;
    v.snapStepButton = grid == OrbiskGridMode::steps;
    v.beatViews = beatGrid;
    v.timeViews = ! beatGrid;

    v.leftDisplay = controlVariantIndex (false, false, in.echoLink);
    v.rightDisplay = controlVariantIndex (in.channelLink, in.echoLink, in.feedbackLink);
    v.firstEchoRight = controlVariantIndex (false, false, in.channelLink);
    v.repeatEchoLeft = controlVariantIndex (false, false, in.echoLink);
    v.repeatEchoRight = controlVariantIndex (false, in.channelLink, in.echoLink);
    v.feedbackRight = controlVariantIndex (false, false, in.feedbackLink);

    // An unknown behaviour shows only the knobs that are not tied to one behaviour.
    const auto behaviour = behaviourFromIndex (in.type);
    v.chorusKnob = behaviour == OrbiskBehaviour::standard || behaviour == OrbiskBehaviour::pingPong;
    v.modKnob = behaviour == OrbiskBehaviour::pitchWarp;
    v.sprayKnob = behaviour == OrbiskBehaviour::granular;
    v.modSpeedKnob = behaviour != OrbiskBehaviour::granular;
    v.grainSizeKnob = behaviour == OrbiskBehaviour::granular;
    v.crossfeedKnob = behaviour != OrbiskBehaviour::pingPong;
    v.pingPanKnob = behaviour == OrbiskBehaviour::pingPong;

    v.soundstageOverlay = ! in.soundstageOn;
    v.characterOverlay = ! in.characterOn;
    v.filterOverlay = ! in.filterOn;
    v.dynamicsOverlay = ! in.dynamicsOn;
    return v;
}
