#include "pages/presets/PresetLibrarySearchSection.h"

#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

using UiScale::px;

void PresetLibrarySearchSection::Connector::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::accentColourId));
}

PresetLibrarySearchSection::PresetLibrarySearchSection (VelnorParameterFloat* scale)
    : uiScale (scale), banksButton ("BANKS", scale), searchBar (scale), filtersButton ("FILTERS", scale)
{
    for (auto* c : std::initializer_list<juce::Component*> { &banksButton, &bankConnector, &searchBar, &filterConnector, &filtersButton })
        addAndMakeVisible (c);

    bankConnector.setInterceptsMouseClicks (false, false);
    filterConnector.setInterceptsMouseClicks (false, false);
}

void PresetLibrarySearchSection::paint (juce::Graphics& g)
{
    g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId));
}

void PresetLibrarySearchSection::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto W = getWidth(), H = getHeight();
    const auto M = px (16, s);
    const auto I = juce::jmax (W - 2 * M, 0);
    const auto above = px (32, s);
    const auto h = px (28, s);
    const auto R = H - above;
    const auto rowTop = above + (R - h) / 2;

    const auto B = juce::jmax (0, juce::jmin (I - (4 * px (24, s) + 2 * px (50, s)), px (500, s)));
    const auto side = (I - B) / 2;
    const auto middleX = M + side;
    const auto middleW = I - 2 * side;
    const auto bw = px (50, s);

    banksButton.setBounds (M + (side - bw) / 2, rowTop, bw, h);
    searchBar.setBounds (middleX + (middleW - B) / 2, rowTop, B, h);
    filtersButton.setBounds (middleX + middleW + (side - bw) / 2, rowTop, bw, h);

    const auto lineY = above + R / 2;
    bankConnector.setBounds (banksButton.getRight(), lineY, juce::jmax (0, middleX - banksButton.getRight()), 1);
    const auto middleRight = middleX + middleW;
    filterConnector.setBounds (middleRight, lineY, juce::jmax (0, filtersButton.getX() - middleRight), 1);
}
