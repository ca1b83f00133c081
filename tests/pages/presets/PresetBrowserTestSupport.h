#pragma once

#include "presets/ManagerTestSupport.h"
#include "ui/EditorTestSupport.h"
#include "support/MessagePump.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Widgets need the framework's desktop (an X display, Xvfb in CI): without one a test is
// skipped on a developer machine and fails under CI.
inline bool hasDesktop()
{
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

#define REQUIRE_DESKTOP()                                                         \
    do                                                                            \
    {                                                                             \
        if (! hasDesktop())                                                       \
        {                                                                         \
            if (std::getenv ("CI") != nullptr)                                    \
                FAIL() << "no display under CI";                                  \
            GTEST_SKIP() << "no display";                                         \
        }                                                                         \
    } while (false)

// Mouse events as the framework delivers them to a component, from its main mouse source.
namespace Mouse
{
inline juce::MouseEvent event (juce::Component& c, juce::Point<int> position, juce::Point<int> downPosition, bool dragged,
                               juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downPosition.toFloat(), now, 1, dragged);
}

// Press and release at p (component coordinates), without moving.
inline void click (juce::Component& c, juce::Point<int> p)
{
    c.mouseDown (event (c, p, p, false));
    c.mouseUp (event (c, p, p, false, juce::ModifierKeys()));
}

inline void click (juce::Component& c)
{
    click (c, c.getLocalBounds().getCentre());
}

// Press at from, drag to to, release there.
inline void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to)
{
    c.mouseDown (event (c, from, from, false));
    c.mouseDrag (event (c, to, from, true));
    c.mouseUp (event (c, to, from, true, juce::ModifierKeys()));
}

inline void move (juce::Component& c, juce::Point<int> p)
{
    c.mouseMove (event (c, p, p, false, juce::ModifierKeys()));
}
} // namespace Mouse

// A preset file of the test product with its descriptive fields.
inline juce::File writeBrowserPreset (const juce::File& root, const juce::String& relativePath, float gain,
                                      const juce::String& category, const juce::String& author,
                                      const juce::StringArray& tags = {})
{
    auto file = root.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();

    juce::StringArray quoted;
    for (const auto& t : tags)
        quoted.add ("\"" + t + "\"");

    file.replaceWithText (R"({"preset_version": "1.0.0", "processor_state": )" + testStateJson (gain, 1)
                          + R"(, "midi_mappings": null, "creator": {"author": ")" + author + R"(", "category": ")" + category
                          + R"(", "tags": [)" + quoted.joinIntoString (", ") + "]}}");
    return file;
}

// A processor with its preset manager on a temporary library of 36 presets in four banks
// (Factory, User, Keys, Experimental Sounds), four categories (one empty) and three authors
// (one empty), scanned from disk; and the editor's look and feel as the default.
class PresetBrowserFixture : public ManagerFixture
{
protected:
    PresetBrowserFixture()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~PresetBrowserFixture() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // Writes the library and scans it.
    void populate()
    {
        const char* banks[] = { "Factory", "User", "Keys", "Experimental Sounds" };
        const char* categories[] = { "Bass", "Lead", "Pad", "" };
        const char* authors[] = { "Ann", "Bo", "" };
        int n = 0;
        for (auto* bank : banks)
            for (int i = 0; i < 9; ++i, ++n)
                writeBrowserPreset (root(), juce::String (bank) + "/" + juce::String (bank).substring (0, 3) + " "
                                                + juce::String (i + 1).paddedLeft ('0', 2) + ".vlx",
                                    -20.0f + static_cast<float> (n) * 0.5f, categories[n % 4], authors[n % 3],
                                    n % 5 == 0 ? juce::StringArray { "warm", "wide" } : juce::StringArray { "dark" });
        rescanAndWait();
    }

    void rescanAndWait()
    {
        manager.rescan();
        EXPECT_TRUE (waitForScan (manager)) << "the scan did not end";
        pump (50);
    }

    void setScale (float s)
    {
        processor->uiscale->setValueNotifyingHost (processor->uiscale->convertTo0to1 (s));
    }

    PresetPtr findPreset (const juce::String& name)
    {
        for (const auto& p : manager.getPresets())
            if (p->file.getFileNameWithoutExtension() == name)
                return p;
        ADD_FAILURE() << "no preset " << name;
        return nullptr;
    }

    PresetPtr current()
    {
        return manager.getCurrentPreset();
    }

    juce::String currentName()
    {
        auto p = current();
        return p != nullptr ? p->file.getFileNameWithoutExtension() : juce::String();
    }

    VelnorLookAndFeel lookAndFeel { processor->uiscale };
};

// Renders a component into an image in software.
inline juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
