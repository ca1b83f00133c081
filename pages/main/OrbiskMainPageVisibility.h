#pragma once

#include "pages/main/OrbiskMainPageEncodings.h"
#include "processor/OrbiskParameterIds.h"

// Which of the main page's optional and stacked controls are shown, as a pure function of
// the parameters that decide it. Stacked variants are chosen by index; the page shows the
// entry whose index matches and hides the others.
struct OrbiskMainPageVisibility
{
    struct Inputs
    {
        bool active = true;
        int grid = 0;              // OrbiskParameterIds::delayMode index, see gridModeFromIndex
        bool sync = false;
        int type = 0;              // OrbiskParameterIds::delayType index, see behaviourFromIndex
        bool channelLink = false;
        bool echoLink = false;
        bool feedbackLink = false;
        bool soundstageOn = true;
        bool characterOn = true;
        bool filterOn = true;
        bool dynamicsOn = true;
    };

    // One parameter the page follows, and the input it feeds: a switch (`flag`), an index
    // (`index`) or none (the page refreshes something else from it).
    struct Source
    {
        const char* parameterId;
        bool Inputs::* flag = nullptr;
        int Inputs::* index = nullptr;
    };

    static OrbiskMainPageVisibility compute (const Inputs& in) noexcept;

    bool bypassOverlay = false;
    bool stepsBox = false;
    bool tempoControls = false;    // TEMPO caption, SYNC and the SNAP caption
    bool hostTempoKnob = false;
    bool tempoKnob = false;
    bool snapNoteButtons = false;  // NOTE, DOTTED and TRIPLET
    bool snapStepButton = false;
    bool beatViews = false;        // beat displays and beats knobs
    bool timeViews = false;        // time displays and millisecond knobs

    // Variant indices of the stacks, over the links each depends on (controlVariantIndex).
    int leftDisplay = 0;           // echo
    int rightDisplay = 0;          // channel, echo, feedback
    int firstEchoRight = 0;        // channel
    int repeatEchoLeft = 0;        // echo
    int repeatEchoRight = 0;       // channel, echo
    int feedbackRight = 0;         // feedback

    bool chorusKnob = false;
    bool modKnob = false;
    bool sprayKnob = false;
    bool modSpeedKnob = false;
    bool grainSizeKnob = false;
    bool crossfeedKnob = false;
    bool pingPanKnob = false;

    bool soundstageOverlay = false;
    bool characterOverlay = false;
    bool filterOverlay = false;
    bool dynamicsOverlay = false;
};

// Every parameter the main page listens to; those that decide visibility feed `Inputs`.
inline constexpr OrbiskMainPageVisibility::Source orbiskMainPageFollowedParameters[] {
    { OrbiskParameterIds::active, &OrbiskMainPageVisibility::Inputs::active },
    { OrbiskParameterIds::delayType, nullptr, &OrbiskMainPageVisibility::Inputs::type },
    { OrbiskParameterIds::delayMode, nullptr, &OrbiskMainPageVisibility::Inputs::grid },
    { OrbiskParameterIds::tempoSync, &OrbiskMainPageVisibility::Inputs::sync },
    { OrbiskParameterIds::delaySnap },
    { OrbiskParameterIds::channelLink, &OrbiskMainPageVisibility::Inputs::channelLink },
    { OrbiskParameterIds::echoLink, &OrbiskMainPageVisibility::Inputs::echoLink },
    { OrbiskParameterIds::feedbackLink, &OrbiskMainPageVisibility::Inputs::feedbackLink },
    { OrbiskParameterIds::highpassFilterMode },
    { OrbiskParameterIds::lowpassFilterMode },
    { OrbiskParameterIds::characterSectionActive, &OrbiskMainPageVisibility::Inputs::characterOn },
    { OrbiskParameterIds::soundstageSectionActive, &OrbiskMainPageVisibility::Inputs::soundstageOn },
    { OrbiskParameterIds::filterSectionActive, &OrbiskMainPageVisibility::Inputs::filterOn },
    { OrbiskParameterIds::dynamicsSectionActive, &OrbiskMainPageVisibility::Inputs::dynamicsOn },
    { OrbiskParameterIds::clear },
};
