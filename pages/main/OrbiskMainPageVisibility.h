#pragma once

// Which of the main page's optional and stacked controls are shown, as a pure function of
// the parameters that decide it. Stacked variants are chosen by index; the page shows the
// entry whose index matches and hides the others.
struct OrbiskMainPageVisibility
{
    struct Inputs
    {
        bool active = true;
        int grid = 0;              // "delay_mode": 0 notes, 1 steps, anything else milliseconds
        bool sync = false;
        int type = 0;              // "delay_type": 0 standard, 1 pitch warp, 2 granular, 3 ping pong
        bool channelLink = false;
        bool echoLink = false;
        bool feedbackLink = false;
        bool soundstageOn = true;
        bool characterOn = true;
        bool filterOn = true;
        bool dynamicsOn = true;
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

    int leftDisplay = 0;           // echo
    int rightDisplay = 0;          // 4 chan + 2 echo + fb
    int firstEchoRight = 0;        // chan
    int repeatEchoLeft = 0;        // echo
    int repeatEchoRight = 0;       // 2 chan + echo
    int feedbackRight = 0;         // fb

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
