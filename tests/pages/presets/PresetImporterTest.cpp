#include "pages/presets/PresetImporter.h"
#include "presets/ManagerTestSupport.h"
#include "presets/PresetTestSupport.h"

namespace
{
class PresetImporterTest : public ManagerFixture
{
protected:
    PresetImporter importer { *processor };
    TemporaryFolder outside;

    juce::File user() const { return root().getChildFile ("User"); }

    juce::StringArray userFiles() const
    {
        juce::StringArray names;
        for (const auto& f : user().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};
} // namespace

TEST_F (PresetImporterTest, RepeatedImportsGetFreshNamesAndBecomeCurrent)
{
    const auto chosen = writeTestPresetFile (outside.get().getChildFile ("Warm.vlx"), -6.0f, 2, "Ann");

    for (int i = 0; i < 3; ++i)
    {
        PresetPtr imported;
        ASSERT_TRUE (importer.importFile (chosen, imported).wasOk()) << i;
        EXPECT_EQ (manager.getCurrentPreset(), imported);
    }

    EXPECT_EQ (userFiles(), juce::StringArray ({ "Warm-1.vlx", "Warm-2.vlx", "Warm.vlx" }));
    EXPECT_EQ (manager.getPresets().size(), 3u);
    EXPECT_EQ (manager.getLists().user.size(), 3u);
    EXPECT_EQ (manager.getCurrentList(), &manager.getLists().user);
    EXPECT_EQ (manager.getCurrentPreset()->file, user().getChildFile ("Warm-2.vlx"));
    EXPECT_NEAR (plain ("gain"), -6.0f, 1.0e-3f);
    EXPECT_EQ (user().getChildFile ("Warm-1.vlx").loadFileAsString(), chosen.loadFileAsString());

    // A file already in the User folder is copied beside itself.
    PresetPtr again;
    ASSERT_TRUE (importer.importFile (user().getChildFile ("Warm.vlx"), again).wasOk());
    EXPECT_EQ (again->file, user().getChildFile ("Warm-3.vlx"));
}

TEST_F (PresetImporterTest, LegacyFilesKeepTheirKind)
{
    const auto chosen = outside.write ("Old.qvor", R"({"pluginID": "obk4", "gain": 0.5})");
    PresetPtr imported;
    ASSERT_TRUE (importer.importFile (chosen, imported).wasOk());
    EXPECT_TRUE (imported->legacy);
    EXPECT_EQ (imported->file, user().getChildFile ("Old.qvor"));
}

TEST_F (PresetImporterTest, RefusedFilesNeverEnterTheLibrary)
{
    struct Row { const char* name; std::function<juce::File (const juce::File&)> make; };
    const Row rows[] = {
        { "text named like a preset", [] (const juce::File& d) { auto f = d.getChildFile ("Text.vlx"); f.replaceWithText ("hello"); return f; } },
        { "damaged JSON", [] (const juce::File& d) { auto f = d.getChildFile ("Cut.vlx"); f.replaceWithText (R"({"preset_version": "1.0.0", "processor_st)"); return f; } },
        { "another plug-in's preset", [] (const juce::File& d) { return writeTestPresetFile (d.getChildFile ("Foreign.vlx"), 0.0f, 1, {}, "zzzz"); } },
        { "oversized", [] (const juce::File& d)
          {
              auto f = writeTestPresetFile (d.getChildFile ("Huge.vlx"), 0.0f);
              juce::FileOutputStream out (f);
              out.setPosition (f.getSize());
              out.writeRepeatedByte (' ', (size_t) Preset::getFileLimits().maxBytes);
              return f;
          } },
        { "a folder", [] (const juce::File& d) { auto f = d.getChildFile ("Folder.vlx"); f.createDirectory(); return f; } },
        { "missing", [] (const juce::File& d) { return d.getChildFile ("Missing.vlx"); } },
        { "hidden file", [] (const juce::File& d) { return writeTestPresetFile (d.getChildFile (".Hidden.vlx"), 0.0f); } },
    };

    for (const auto& row : rows)
    {
        PresetPtr imported;
        const auto result = importer.importFile (row.make (outside.get()), imported);
        EXPECT_TRUE (result.failed()) << row.name;
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty()) << row.name;
        EXPECT_EQ (imported, nullptr) << row.name;
        EXPECT_TRUE (userFiles().isEmpty()) << row.name;
        EXPECT_TRUE (manager.getPresets().empty()) << row.name;
    }

    EXPECT_EQ (manager.getCurrentPreset(), nullptr);
}

TEST_F (PresetImporterTest, UserEntryThatIsAFileStopsTheImport)
{
    user().replaceWithText ("in the way");
    PresetPtr imported;
    const auto result = importer.importFile (writeTestPresetFile (outside.get().getChildFile ("Warm.vlx"), 0.0f), imported);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (user().loadFileAsString(), "in the way");
}
