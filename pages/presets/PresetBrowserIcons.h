#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Vector icons of the preset browser. Path units are arbitrary: every user fits the path
// into its own bounds, so only the proportions matter.
juce::Path makeHeartPath();
juce::Path makeAsteriskPath();
juce::Path makeSlidersPath();
juce::Path makeFunnelPath();
juce::Path makeGridPath();          // four squares
juce::Path makeStackPath();         // three bars
juce::Path makeAuthorPath();        // a person
juce::Path makeTagsPath();          // a luggage tag with its hole
juce::Path makeMagnifierPath();
juce::Path makePreviousPath();      // triangle pointing left
juce::Path makeNextPath();          // triangle pointing right

// Single-colour drawings for the preset bar's icon buttons; their colour is opaque black,
// which the button replaces by its content colour.
std::unique_ptr<juce::Drawable> makeUndoIcon();
std::unique_ptr<juce::Drawable> makeRedoIcon();
std::unique_ptr<juce::Drawable> makeLibraryIcon();
std::unique_ptr<juce::Drawable> makeSaveIcon();
std::unique_ptr<juce::Drawable> makeSettingsIcon();

// Bank tile icons: SVG documents on a 1536 x 1536 view box in black strokes.
enum class BankIcon { all, factory, user, bank };
std::unique_ptr<juce::Drawable> makeBankIcon (BankIcon which);
