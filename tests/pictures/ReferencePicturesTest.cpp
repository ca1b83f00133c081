// Each page of the editor, painted by the software renderer at UI scale 1 in one colour
// scheme, against a stored reference picture in tests/data/reference-pictures/.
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
#include <memory>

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

// How far a picture may stray from its reference. JUCE rasterises glyph outlines itself
// (unhinted and unscaled from FreeType), so the FreeType version does not matter; two
// machines or compilers differ where floating-point rounding moves an antialiased edge by
// a fraction of a pixel, which changes edge pixels' channels by a little. A pixel differs
// when one of its channels is further off than channelTolerance; a picture matches while
// at most pixelBudgetFraction of its pixels differ. Two knobs of the main page swapped
// make some 760 pixels differ, the library's BANKS and FILTERS buttons swapped some 2700.
constexpr int channelTolerance = 24;
constexpr double pixelBudgetFraction = 0.0002;   // 163 pixels of a 1000 x 817 page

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

    void setPlain (const char* id, float value)
    {
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                return ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
        FAIL() << "no parameter " << id;
    }

    RedirectedFolders folders;
    DefaultFaceIsEmbedded defaultFace;
    std::unique_ptr<OrbiskProcessor> processor;
};
} // namespace

TEST_P (ReferencePicturesTest, PageMatchesItsReference)
{
    const juce::String name (GetParam().target);
    const auto* target = orbisk::snapshot::findTarget (name);
    ASSERT_NE (target, nullptr) << name;

    // What an earlier run left of this page; the folder shows only this run's findings.
    const auto newFile = mismatchFolder().getChildFile (name + ".png");
    const auto differenceFile = mismatchFolder().getChildFile (name + "-difference.png");
    const auto firstPaintFile = mismatchFolder().getChildFile (name + "-first-paint.png");
    const auto secondPaintFile = mismatchFolder().getChildFile (name + "-second-paint-difference.png");
    for (const auto& file : { newFile, differenceFile, firstPaintFile, secondPaintFile })
        file.deleteFile();

    orbisk::snapshot::EditorSession session (*processor);
    ASSERT_TRUE (session.hasPages());
    auto& shown = session.show (*target, 20);
    pinVersionText (session.getEditor());
    orbisk::snapshot::pumpUntilIdle (5000);

    const auto picture = session.paint().convertedToFormat (juce::Image::ARGB);
    ASSERT_TRUE (picture.isValid());

    // The whole page at its own size, the same in two paints: nothing animates or counts.
    EXPECT_EQ (juce::Rectangle<int> (picture.getWidth(), picture.getHeight()), shown.getLocalBounds());
    orbisk::snapshot::pumpFor (50);
    const auto again = session.paint().convertedToFormat (juce::Image::ARGB);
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
    const auto budget = static_cast<int> (pixelBudgetFraction * picture.getWidth() * picture.getHeight());

    if (result.changed > 0 && result.differing <= budget)
        std::cout << "[ tolerated ] " << name << ": " << result.changed << " pixels changed, " << result.differing
                  << " beyond the channel tolerance, largest channel difference " << result.largestDelta << "\n";

    if (result.differing > budget)
    {
        const auto where = keepNewPicture();
        const auto written = orbisk::snapshot::writePng (result.difference, differenceFile);
        const auto area = result.differingArea;
        FAIL() << name << " differs from " << reference.getFullPathName() << " in " << result.differing
               << " pixels (more than " << budget << " off by over " << channelTolerance << " in a channel; largest "
               << result.largestDelta << ") within x " << area.getX() << ".." << area.getRight() << ", y " << area.getY()
               << ".." << area.getBottom() << ".\n"
               << where << "\nthe difference (red: differs) is "
               << (written.wasOk() ? differenceFile.getFullPathName() : written.getErrorMessage())
               << "\nin folder " << mismatchFolder().getFullPathName()
               << "\nAfter an intended change: scripts/refresh-reference-pictures.sh";
    }
}

INSTANTIATE_TEST_SUITE_P (Pages, ReferencePicturesTest,
                          ::testing::Values (PageCase { "main" }, PageCase { "settings" }, PageCase { "library" },
                                             PageCase { "save" }, PageCase { "presetbar" }),
                          [] (const ::testing::TestParamInfo<PageCase>& page) { return std::string (page.param.target); });
