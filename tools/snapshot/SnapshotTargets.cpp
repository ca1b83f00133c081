#include "tools/snapshot/SnapshotTargets.h"

#include "pages/OrbiskEditor.h"
#include "pages/presets/VelnorNavBar.h"

namespace orbisk::snapshot
{
namespace
{
VelnorPresetBar& presetBarOf (OrbiskEditor& editor)
{
    return dynamic_cast<VelnorNavBar&> (*editor.getNavigationBar()).getPresetBar();
}

// A target that shows one of the pages the preset bar owns.
Target pageTarget (const char* name, const char* description, VelnorPage* (*pageOf) (VelnorPresetBar&))
{
    return { name, description, [pageOf] (OrbiskEditor& editor, std::unique_ptr<juce::Component>&) -> juce::Component*
             {
                 editor.showPage (pageOf (presetBarOf (editor)));
                 return &editor;
             } };
}
} // namespace

const std::vector<Target>& getTargets()
{
    static const std::vector<Target> targets {
        { "main", "the editor on its main page",
          [] (OrbiskEditor& editor, std::unique_ptr<juce::Component>&) -> juce::Component* { return &editor; } },
        pageTarget ("settings", "the settings page", [] (VelnorPresetBar& bar) { return bar.getSettingsPage(); }),
        pageTarget ("library", "the preset library page", [] (VelnorPresetBar& bar) { return bar.getLibraryPage(); }),
        pageTarget ("save", "the preset save page", [] (VelnorPresetBar& bar) { return bar.getSavePage(); }),
    };

    return targets;
}

const Target* findTarget (const juce::String& name)
{
    for (const auto& target : getTargets())
        if (target.name == name)
            return &target;

    return nullptr;
}
} // namespace orbisk::snapshot
