// Each page of the editor, painted by the software renderer at UI scale 1 in one colour
// scheme, against a stored reference picture in tests/data/reference-pictures/.
//
// A page must match its reference pixel for pixel, all but rounding (see channelTolerance);
// a second test shows that two small controls of each page swapped fail that comparison.
//
// On a mismatch the test writes the new picture and a difference picture into the folder it
// prints and fails. After an intended change of a page's look, refresh the references with
//     scripts/refresh-reference-pictures.sh [build-dir]
// which runs these tests with ORBISK_REFRESH_REFERENCE_PICTURES=1: they then write the
// references instead of comparing. Look at the new pictures before committing them.

#include "support/TestVelnorProcessor.h"

#include "tools/snapshot/EditorRenderer.h"
#include "tools/snapshot/SnapshotTargets.h"

#include "pages/OrbiskEditor.h"
#include "pages/presets/PresetSaver.h"
#include "presets/Preset.h"
#include "presets/VelnorPresetManager.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorVersionChecker.h"
#include "ui/EmbeddedFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace
{
// The machine's fonts are hidden from the framework before it first looks for them (the
// font list is built on first use, after main starts), so that no picture depends on the
// fonts a machine has installed. This folder holds pictures only.
const bool systemFontsHidden = ::setenv ("JUCE_FONT_PATH", ORBISK_TEST_DATA_DIR "/reference-pictures", 1) == 0;

// Some texts (the preset rows, the text fields) ask for the framework's default sans-serif
// face rather than one of the look and feel's fonts; in the pictures that face is the
// embedded regular one. A text in any other system face is missing from the pictures.
class DefaultFaceIsEmbedded
{
public:
    DefaultFaceIsEmbedded()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (EmbeddedFonts::getRegular().getTypefacePtr());
    }

    ~DefaultFaceIsEmbedded() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};

// How far a picture may stray from its reference. The software renderer, the embedded fonts
// and the fixed library paint every page the same, bit for bit, from run to run, under load
// and beside the other suites alike. So no pixel may differ: a small change is as real as a
// large one, and two knobs swapped in the save page's live preview of the main page change
// only some 140 pixels, under 0.02 % of the page. The channel tolerance absorbs no more than
// an antialiased edge moved by a rounding step, as another compiler or maths library may.
constexpr int channelTolerance = 2;
constexpr int pixelBudget = 0;

// The processor's default scheme; the look of the others follows from the same code.
constexpr const char* schemeName = "modern";

bool refreshing()
{
    const char* value = std::getenv ("ORBISK_REFRESH_REFERENCE_PICTURES");
    return value != nullptr && juce::String (value).trim() == "1";
}

juce::File referenceFolder()
{
    return juce::File (ORBISK_TEST_DATA_DIR).getChildFile ("reference-pictures");
}

// Inside the build tree, so that the pictures outlive the run's temporary folders.
juce::File mismatchFolder()
{
    return juce::File (ORBISK_REFERENCE_PICTURE_OUTPUT_DIR);
}

juce::Image readPng (const juce::File& file)
{
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return {};
    return juce::PNGImageFormat().decodeImage (stream).convertedToFormat (juce::Image::ARGB);
}

struct Comparison
{
    int differing = 0;       // pixels with a channel off by more than the tolerance
    int changed = 0;         // pixels not exactly equal
    int largestDelta = 0;    // largest channel difference
    juce::Rectangle<int> differingArea;
    juce::Rectangle<int> changedArea;   // of the changes within the tolerance
    juce::Image difference;  // the reference dimmed, differing pixels red, others changed orange

    bool matches() const { return differing <= pixelBudget; }

    juce::String describe() const
    {
        auto text = juce::String (differing) + " pixels off by more than " + juce::String (channelTolerance)
                    + " in a channel (at most " + juce::String (pixelBudget) + " may be), " + juce::String (changed)
                    + " changed at all, largest channel difference " + juce::String (largestDelta);
        if (! differingArea.isEmpty())
            text << ", within x " << differingArea.getX() << ".." << differingArea.getRight() << ", y "
                 << differingArea.getY() << ".." << differingArea.getBottom();
        return text;
    }
};

Comparison compare (const juce::Image& reference, const juce::Image& actual)
{
    Comparison c;
    const int w = reference.getWidth(), h = reference.getHeight();
    c.difference = juce::Image (juce::Image::RGB, w, h, false);
    const juce::Image::BitmapData ref (reference, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData now (actual, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (c.difference, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto a = ref.getPixelColour (x, y);
            const auto b = now.getPixelColour (x, y);
            const int delta = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            c.largestDelta = std::max (c.largestDelta, delta);

            auto shown = juce::Colour::greyLevel (0.15f + 0.25f * a.getPerceivedBrightness());
            if (delta > channelTolerance)
            {
                ++c.differing;
                c.differingArea = c.differingArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                            : c.differingArea.getUnion ({ x, y, 1, 1 });
                shown = juce::Colours::red;
            }
            else if (delta > 0)
            {
                ++c.changed;
                c.changedArea = c.changedArea.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                        : c.changedArea.getUnion ({ x, y, 1, 1 });
                shown = juce::Colours::orange;
            }
            out.setPixelColour (x, y, shown);
        }
    }

    c.changed += c.differing;
    return c;
}

// The version shown on the settings page follows the release; the pictures show a fixed one.
void pinVersionText (juce::Component& root)
{
    const auto version = VelnorAudioProcessor::getPluginVersion();
    if (auto* label = dynamic_cast<juce::Label*> (&root); label != nullptr && label->getText().contains (version))
        label->setText (label->getText().replace (version, "1.0.0"), juce::dontSendNotification);

    for (auto* child : root.getChildren())
        pinVersionText (*child);
}

// Where a component lands in the picture of root: empty when it or one of the components
// between them is hidden, or when they cut part of it off.
juce::Rectangle<int> footprintIn (const juce::Component& root, const juce::Component& component)
{
    const auto whole = root.getLocalArea (&component, component.getLocalBounds());
    auto shown = whole.getIntersection (root.getLocalBounds());

    for (auto* c = &component; c != &root; c = c->getParentComponent())
    {
        if (c == nullptr || ! c->isVisible() || c->getAlpha() <= 0.0f)
            return {};
        shown = shown.getIntersection (root.getLocalArea (c, c->getLocalBounds()));
    }

    return shown == whole ? whole : juce::Rectangle<int>();
}

juce::String typeName (const juce::Component& component)
{
    int status = 0;
    const auto* mangled = typeid (component).name();
    std::unique_ptr<char, decltype (&std::free)> readable (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), &std::free);
    return juce::String (status == 0 && readable != nullptr ? readable.get() : mangled);
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
}

// Two side-by-side controls of one size that look different: swapping their places is the
// smallest rearrangement of a page. Of all such pairs below `within`, the one taking the
// fewest pixels of root's picture; on the save page it lies in the small live preview of the
// main page.
struct ControlPair
{
    juce::Component* first = nullptr;
    juce::Component* second = nullptr;
    juce::Rectangle<int> firstArea, secondArea;   // in the picture

    void swap() const
    {
        const auto bounds = first->getBounds();
        first->setBounds (second->getBounds());
        second->setBounds (bounds);
    }

    juce::String describe() const
    {
        const auto name = [] (const juce::Component& c)
        {
            const auto* label = dynamic_cast<const juce::Label*> (&c);
            const auto text = label != nullptr ? label->getText() : c.getName();
            return typeName (c) + (text.isNotEmpty() ? " \"" + text + "\"" : juce::String());
        };
        const auto where = [] (juce::Rectangle<int> r) { return r.toString().replace (" ", ","); };
        return name (*first) + " at " + where (firstArea) + " and " + name (*second) + " at " + where (secondArea)
               + " (x, y, w, h in the picture)";
    }
};

std::optional<ControlPair> smallestDistinctPair (juce::Component& root, juce::Component& within)
{
    std::vector<ControlPair> pairs;
    const std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
    {
        const auto& children = parent.getChildren();
        for (int i = 0; i < children.size(); ++i)
        {
            auto* a = children[i];
            if (! a->isVisible())
                continue;
            // A scrolled view's content is cut off, but the rows it shows are candidates.
            collect (*a);
            const auto areaA = footprintIn (root, *a);
            if (areaA.isEmpty())
                continue;

            for (int j = i + 1; j < children.size(); ++j)
            {
                auto* b = children[j];
                if (b->getWidth() != a->getWidth() || b->getHeight() != a->getHeight()
                    || b->getBounds().intersects (a->getBounds()))
                    continue;
                if (const auto areaB = footprintIn (root, *b); ! areaB.isEmpty())
                    pairs.push_back ({ a, b, areaA, areaB });
            }
        }
    };
    collect (within);

    const auto pixels = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
    const auto size = [&] (const ControlPair& p) { return std::max (pixels (p.firstArea), pixels (p.secondArea)); };
    std::stable_sort (pairs.begin(), pairs.end(), [&] (const auto& l, const auto& r) { return size (l) < size (r); });

    for (const auto& pair : pairs)
        if (compare (snapshotOf (*pair.first), snapshotOf (*pair.second)).differing > 0)
            return pair;
    return std::nullopt;
}

// A small library that never changes: three banks and a loose preset, three categories and
// two authors with one preset lacking each, tags on most. The first is loaded, so that the
// preset bar and the save page show it.
struct LibraryEntry
{
    const char* path;
    const char* category;
    const char* author;
    juce::StringArray tags;
    const char* description;
};

const LibraryEntry fixedLibrary[] {
    { "User/Night Drive.vlx", "Pad", "Ann", { "Dark", "Wide" }, "A long dark tail with a slow wobble." },
    { "User/Glass Stairs.vlx", "Lead", "Bo", { "Bright" }, "" },
    { "Keys/Felt Echo.vlx", "Keys", "Ann", { "Warm", "Tape" }, "" },
    { "Keys/Tape Room.vlx", "Pad", "Bo", { "Tape" }, "" },
    { "Experimental Sounds/Broken Clock.vlx", "Lead", "", {}, "" },
    { "Ping Pong Basics.vlx", "", "Ann", { "Wide" }, "" },
};

struct PageCase
{
    const char* target;   // a target of orbisk-snapshot; the reference is <target>.png
};

void PrintTo (const PageCase& page, std::ostream* os)
{
    *os << page.target;
}

class ReferencePicturesTest : public ::testing::TestWithParam<PageCase>
{
protected:
    void SetUp() override
    {
        target = orbisk::snapshot::findTarget (GetParam().target);
        ASSERT_NE (target, nullptr) << GetParam().target;
        ASSERT_TRUE (systemFontsHidden);
        ASSERT_TRUE (juce::Font::findAllTypefaceNames().isEmpty()) << "the system's fonts were found before they were hidden";
        ASSERT_NE (EmbeddedFonts::getRegular().getTypefacePtr(), nullptr);
        processor = std::make_unique<OrbiskProcessor>();
        auto& manager = processor->getPresetManager();

        // The save page's author field falls back to the machine's user name.
        processor->settingsFile.setValue (PresetSaver::lastSavedAuthorKey, "Ann");

        // Neither the start-up scan nor the update check (which fails at once with no
        // service configured) may change what the pages show after they are built.
        const auto settled = [&]
        {
            return ! manager.isScanning()
                   && processor->getVersionChecker().getResult().status != VelnorVersionChecker::statusPending;
        };
        ASSERT_TRUE (orbisk::snapshot::pumpUntil (settled, 20000));

        // A sound unlike the defaults, so that the controls do not all show one value.
        setPlain ("compressor_amount", 40.0f);
        setPlain ("character_drive", 12.0f);
        setPlain ("mod_amount", 25.0f);
        setPlain ("manual_tempo", 96.0f);
        const auto state = processor->getProcessorState();

        for (const auto& entry : fixedLibrary)
        {
            Preset preset (manager.getRootFolder().getChildFile (entry.path), VelnorAudioProcessor::getPluginCode(),
                           entry.author, juce::URL(), entry.category, {}, entry.tags, entry.description, {}, false);
            preset.file.getParentDirectory().createDirectory();
            ASSERT_TRUE (preset.saveToFile (state, {}).wasOk()) << entry.path;
        }

        manager.rescan();
        const auto scanned = [&] { return ! manager.isScanning() && manager.getPresets().size() == std::size (fixedLibrary); };
        ASSERT_TRUE (orbisk::snapshot::pumpUntil (scanned, 20000)) << manager.getPresets().size() << " presets found";

        for (const auto& preset : manager.getPresets())
        {
            if (preset->file.getFileNameWithoutExtension() == "Night Drive")
            {
                ASSERT_TRUE (manager.loadPreset (preset, false, true).wasOk());
            }
        }
        orbisk::snapshot::pumpUntilIdle (5000);
        const auto current = manager.getCurrentPreset();
        ASSERT_TRUE (current != nullptr && current->file.getFileNameWithoutExtension() == "Night Drive");

        orbisk::snapshot::configure (*processor, orbisk::snapshot::getSchemeNames().indexOf (schemeName), 1.0f, false);

        // The parameter tree takes changed values in on a timer, and each one it takes in
        // becomes an undo step, which turns the undo button on whenever it happens to run.
        // Taking them in now and forgetting the steps leaves nothing to undo.
        processor->parameterState.copyState();
        processor->getUndoManager().clearUndoHistory();
        orbisk::snapshot::pumpUntilIdle (5000);
    }

    void TearDown() override
    {
        processor.reset();
        orbisk::snapshot::pumpFor (20);
    }

    // The target's page in a freshly built editor, settled, with the version text pinned.
    juce::Component& showPage (orbisk::snapshot::EditorSession& session)
    {
        auto& shown = session.show (*target, 20);
        pinVersionText (session.getEditor());
        orbisk::snapshot::pumpUntilIdle (5000);
        return shown;
    }

    static juce::Image paint (const orbisk::snapshot::EditorSession& session)
    {
        return session.paint().convertedToFormat (juce::Image::ARGB);
    }

    void setPlain (const char* id, float value)
    {
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                return ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
        FAIL() << "no parameter " << id;
    }

    const orbisk::snapshot::Target* target = nullptr;
    RedirectedFolders folders;
    DefaultFaceIsEmbedded defaultFace;
    std::unique_ptr<OrbiskProcessor> processor;
};
} // namespace

TEST_P (ReferencePicturesTest, PageMatchesItsReference)
{
    const juce::String name (GetParam().target);

    // What an earlier run left of this page; the folder shows only this run's findings.
    const auto newFile = mismatchFolder().getChildFile (name + ".png");
    const auto differenceFile = mismatchFolder().getChildFile (name + "-difference.png");
    const auto firstPaintFile = mismatchFolder().getChildFile (name + "-first-paint.png");
    const auto secondPaintFile = mismatchFolder().getChildFile (name + "-second-paint-difference.png");
    for (const auto& file : { newFile, differenceFile, firstPaintFile, secondPaintFile })
        file.deleteFile();

    orbisk::snapshot::EditorSession session (*processor);
    ASSERT_TRUE (session.hasPages());
    auto& shown = showPage (session);
    const auto picture = paint (session);
    ASSERT_TRUE (picture.isValid());

    // The whole page at its own size, the same in two paints: nothing animates or counts.
    EXPECT_EQ (juce::Rectangle<int> (picture.getWidth(), picture.getHeight()), shown.getLocalBounds());
    orbisk::snapshot::pumpFor (50);
    const auto again = paint (session);
    if (const auto unsteady = compare (picture, again); unsteady.changed != 0)
    {
        orbisk::snapshot::writePng (picture, firstPaintFile);
        orbisk::snapshot::writePng (unsteady.difference, secondPaintFile);
        const auto area = unsteady.differingArea.getUnion (unsteady.changedArea);
        FAIL() << name << " changes between two paints in " << unsteady.changed << " pixels within x " << area.getX()
               << ".." << area.getRight() << ", y " << area.getY() << ".." << area.getBottom() << "; see "
               << mismatchFolder().getFullPathName();
    }

    const auto reference = referenceFolder().getChildFile (name + ".png");

    if (refreshing())
    {
        const auto written = orbisk::snapshot::writePng (picture, reference);
        ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
        std::cout << "[ refreshed ] " << reference.getFullPathName() << "  " << picture.getWidth() << " x "
                  << picture.getHeight() << "\n";
        return;
    }

    const auto expected = readPng (reference);
    ASSERT_TRUE (expected.isValid()) << "no reference picture " << reference.getFullPathName()
                                     << "; make it with scripts/refresh-reference-pictures.sh";

    const auto keepNewPicture = [&]
    {
        const auto written = orbisk::snapshot::writePng (picture, newFile);
        return written.wasOk() ? "the new picture is " + newFile.getFullPathName() : written.getErrorMessage();
    };

    if (expected.getBounds() != picture.getBounds())
    {
        const auto where = keepNewPicture();
        FAIL() << name << " is " << picture.getWidth() << " x " << picture.getHeight() << ", its reference "
               << expected.getWidth() << " x " << expected.getHeight() << "; " << where;
    }

    const auto result = compare (expected, picture);

    if (result.changed > 0 && result.matches())
        std::cout << "[ tolerated ] " << name << ": " << result.changed << " pixels changed, largest channel difference "
                  << result.largestDelta << "\n";

    if (! result.matches())
    {
        const auto where = keepNewPicture();
        const auto written = orbisk::snapshot::writePng (result.difference, differenceFile);
        FAIL() << name << " differs from " << reference.getFullPathName() << ": " << result.describe() << ".\n"
               << where << "\nthe difference (red: differs) is "
               << (written.wasOk() ? differenceFile.getFullPathName() : written.getErrorMessage())
               << "\nin folder " << mismatchFolder().getFullPathName()
               << "\nAfter an intended change: scripts/refresh-reference-pictures.sh";
    }
}

// The comparison above is only as good as the smallest change it notices: two controls of a
// page swapped, the smallest such pair of the page, must fail it, and swapped back must pass.
TEST_P (ReferencePicturesTest, SwappingTwoControlsFailsTheComparison)
{
    const juce::String name (GetParam().target);
    orbisk::snapshot::EditorSession session (*processor);
    ASSERT_TRUE (session.hasPages());
    auto& shown = showPage (session);
    const auto picture = paint (session);

    // In the page itself rather than in the navigation bar that all pages share.
    auto& editor = session.getEditor();
    auto* page = &shown == &editor && editor.getCurrentPage() != nullptr ? editor.getCurrentPage() : &shown;
    const auto pair = smallestDistinctPair (shown, *page);
    ASSERT_TRUE (pair.has_value()) << name << " shows no two controls of one size that look different";

    pair->swap();
    orbisk::snapshot::pumpUntilIdle (5000);
    const auto swapped = compare (picture, paint (session));
    pair->swap();
    orbisk::snapshot::pumpUntilIdle (5000);
    const auto restored = compare (picture, paint (session));

    EXPECT_FALSE (swapped.matches()) << name << ": swapping " << pair->describe() << " passes with " << swapped.describe();
    EXPECT_EQ (restored.changed, 0) << name << ": swapped back, " << pair->describe() << " leaves " << restored.describe();
    std::cout << "[ swapped   ] " << name << ": " << pair->describe() << ": " << swapped.describe() << "\n";
}

INSTANTIATE_TEST_SUITE_P (Pages, ReferencePicturesTest,
                          ::testing::Values (PageCase { "main" }, PageCase { "settings" }, PageCase { "library" },
                                             PageCase { "save" }, PageCase { "presetbar" }),
                          [] (const ::testing::TestParamInfo<PageCase>& page) { return std::string (page.param.target); });
