#pragma once

#include <span>
#include <string_view>

// How each control of the main page presents itself: value decimals, arc origin, fonts,
// caption justification and tooltip. The page applies a row to every entry of the member
// it names (a stacked variant array gets the same row for every entry: the tooltip
// describes the place, not the parameter). Values left at their "unset" marker are not
// applied. Sizes are at UI scale 1.
struct OrbiskMainPageControlSetting
{
    std::string_view member;
    int numDecimals = -1;              // -1: keep the control's own
    float arcOrigin = -1.0f;           // < 0: keep
    float shortNameFontHeight = 0.0f;  // 0: keep
    float fontSize = 0.0f;             // combo box or button font size; 0: keep
    float labelFontHeight = 0.0f;      // caption font height; 0: keep
    bool centred = false;              // caption centred horizontally and vertically
    bool bold = false;                 // caption in the bold style of its current font
    std::string_view tooltip {};       // empty: no tooltip
};

// Every row, in the order the page adds its children.
std::span<const OrbiskMainPageControlSetting> getMainPageControlSettings() noexcept;

// The row for a member, or null when the member gets no setting.
const OrbiskMainPageControlSetting* findMainPageControlSetting (std::string_view member) noexcept;
