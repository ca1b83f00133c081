#include "ManagerTestSupport.h"
#include "PresetTestSupport.h"

#include "presets/BankArtwork.h"

namespace
{
juce::MemoryBlock encode (juce::ImageFileFormat&& format, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (format.writeImageToStream (image, stream));
    return stream.getMemoryBlock();
}

juce::MemoryBlock png (int width, int height)  { return encode (juce::PNGImageFormat(), width, height); }
juce::MemoryBlock jpeg (int width, int height) { return encode (juce::JPEGImageFormat(), width, height); }

// A one-pixel GIF whose logical screen states the given size.
juce::MemoryBlock gif (int width, int height)
{
    const juce::uint8 bytes[] = { 'G', 'I', 'F', '8', '9', 'a', static_cast<juce::uint8> (width), static_cast<juce::uint8> (width >> 8),
                                  static_cast<juce::uint8> (height), static_cast<juce::uint8> (height >> 8), 0x80, 0, 0,
                                  0xff, 0xff, 0xff, 0, 0, 0, 0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3b };
    return { bytes, sizeof (bytes) };
}

// A PNG whose header claims another size than its pixels have.
juce::MemoryBlock pngClaiming (int width, int height)
{
    auto block = png (1, 1);
    auto* p = static_cast<juce::uint8*> (block.getData());
    for (int i = 0; i < 4; ++i)
    {
        p[16 + i] = static_cast<juce::uint8> (width >> (24 - 8 * i));
        p[20 + i] = static_cast<juce::uint8> (height >> (24 - 8 * i));
    }
    return block;
}

juce::String sizeOf (const juce::Image& image)
{
    return image.isValid() ? juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) : juce::String ("-");
}
} // namespace

TEST (BankArtwork, ReadsDimensionsFromTheHeader)
{
    struct Case { const char* name; juce::MemoryBlock data; bool readable; int width, height; };

    const auto cut = [] (juce::MemoryBlock block, size_t size) { block.setSize (size); return block; };
    const juce::uint8 emptyJpeg[] = { 0xff, 0xd8, 0xff, 0xd9 };

    const Case cases[] = {
        { "png",              png (3, 2),                    true,  3, 2 },
        { "jpeg",             jpeg (5, 4),                   true,  5, 4 },
        { "gif",              gif (7, 9),                    true,  7, 9 },
        { "png cut short",    cut (png (3, 2), 20),          false, 0, 0 },
        { "jpeg cut short",   cut (jpeg (5, 4), 30),         false, 0, 0 },
        { "jpeg with no frame", { emptyJpeg, sizeof (emptyJpeg) }, false, 0, 0 },
        { "text",             { "hello, world", 12 },        false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        int width = 0, height = 0;
        EXPECT_EQ (BankArtwork::readDimensions (c.data.getData(), c.data.getSize(), width, height), c.readable) << c.name;
        if (c.readable)
        {
            EXPECT_EQ (juce::String (width) + "x" + juce::String (height), juce::String (c.width) + "x" + juce::String (c.height)) << c.name;
        }
    }
}

TEST (BankArtwork, RefusesImagesBeyondTheCaps)
{
    TemporaryFolder folder;
    const auto write = [&folder] (const char* name, const juce::MemoryBlock& data)
    {
        auto file = folder.get().getChildFile (name);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    };

    EXPECT_EQ (sizeOf (BankArtwork::load (write ("ok.png", png (3, 2)))), "3x2");
    EXPECT_EQ (sizeOf (BankArtwork::load (write ("ok.gif", gif (1, 1)))), "1x1");
    EXPECT_EQ (sizeOf (BankArtwork::load (write ("huge.png", pngClaiming (20000, 20000)))), "-");
    EXPECT_EQ (sizeOf (BankArtwork::load (write ("wide.png", pngClaiming (BankArtwork::maxSide + 1, 1)))), "-");
    EXPECT_EQ (sizeOf (BankArtwork::load (write ("zero.png", pngClaiming (0, 5)))), "-");

    auto padded = png (3, 2);
    padded.setSize (static_cast<size_t> (BankArtwork::maxFileBytes + 1), true);
    EXPECT_EQ (sizeOf (BankArtwork::load (write ("large.png", padded))), "-") << "files above the size cap are not read";

    EXPECT_EQ (sizeOf (BankArtwork::load (folder.get().getChildFile ("missing.png"))), "-");
    EXPECT_EQ (sizeOf (BankArtwork::load (folder.get())), "-") << "a folder";
}

class PresetBanks : public ManagerFixture
{
protected:
    void writeData (const juce::String& relativePath, const juce::MemoryBlock& data)
    {
        auto file = root().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data.getData(), data.getSize());
    }

    juce::String describeBanks()
    {
        juce::StringArray rows;
        for (const auto& bank : manager.getBanks())
            rows.add (bank->name + " " + juce::String (bank->presetCount) + " " + sizeOf (bank->artwork));
        return rows.joinIntoString (", ");
    }
};

TEST_F (PresetBanks, CountsBanksAndFindsTheirArtwork)
{
    writeData ("Drums/artwork.png", png (3, 2));
    writeData ("Drums/artwork.jpg", jpeg (5, 4));
    writeData ("Keys/artwork.png", { "not a picture", 13 });
    writeData ("Keys/artwork.jpg", jpeg (5, 4));
    writeData ("factory/artwork.png", png (3, 2));
    writeData ("User/artwork.png", png (3, 2));
    writeData ("no bank/artwork.png", png (6, 6));
    writeData ("Big/artwork.png", pngClaiming (20000, 20000));
    root().getChildFile ("Folder/artwork.png").createDirectory();

    RecordingListener listener (manager);
    manager.setPresets ({
        makeRecord (root(), "Factory/a.vlx"),
        makeRecord (root(), "Drums/Kits/b.vlx"),
        makeRecord (root(), "Drums/c.vlx"),
        makeRecord (root(), "root.vlx"),
        makeRecord (root(), "factory/d.vlx"),
        makeRecord (root(), "Keys/e.vlx"),
        makeRecord (root(), "Big/f.vlx"),
        makeRecord (root(), "Folder/g.vlx"),
    });

    EXPECT_EQ (describeBanks(), "Factory 1 -, User 0 -, Drums 2 3x2, no bank 1 6x6, factory 1 -, Keys 1 5x4, Big 1 -, Folder 1 -");
    EXPECT_EQ (listener.joined(), "banks favourites presets filtered filtered");

    manager.setPresets ({});
    EXPECT_EQ (describeBanks(), "Factory 0 -, User 0 -");
    EXPECT_TRUE (manager.getResults().empty());
    EXPECT_TRUE (manager.getLists().all.empty());
}

TEST_F (PresetBanks, FeaturedAuthorsAreReadOnEveryInstallation)
{
    const char text[] = "Some Author\r\n\r\nother\rThird\n Some Author\0zero\n";
    root().getChildFile (".featured").replaceWithData (text, sizeof (text) - 1);

    manager.setPresets ({});
    EXPECT_EQ (manager.getFeaturedAuthors(), (std::unordered_set<juce::String> { "some author", "other", "third", " some author", "zero" }));

    root().getChildFile (".featured").deleteFile();
    manager.setPresets ({});
    EXPECT_TRUE (manager.getFeaturedAuthors().empty());
}

TEST_F (PresetBanks, TheCurrentPresetFollowsTheNewList)
{
    const auto original = writePreset ("User/Warm.vlx", -6.0f);
    ASSERT_TRUE (manager.loadPreset (original, false, true).wasOk());
    set ("gain", 3.0f);

    // Unsaved changes give way to the file as it is now.
    const auto reread = writePreset ("User/Warm.vlx", -12.0f);
    const auto other = writePreset ("User/Other.vlx", -1.0f);
    manager.setPresets ({ other, reread });
    EXPECT_EQ (manager.getCurrentPreset(), reread);
    EXPECT_NEAR (plain ("gain"), -12.0f, 1.0e-3f);
    EXPECT_FALSE (manager.isModified());

    // A path that differs only in letter case names the same preset.
    const auto capitals = writePreset ("User/WARM.vlx", -20.0f);
    manager.setPresets ({ other, capitals });
    EXPECT_EQ (manager.getCurrentPreset(), capitals);
    EXPECT_NEAR (plain ("gain"), -20.0f, 1.0e-3f);

    // A list without it leaves the current preset as it was.
    manager.setPresets ({ other });
    EXPECT_EQ (manager.getCurrentPreset(), capitals);

    // The manager's list, extended as a save extends it, may be passed back in.
    auto extended = manager.getPresets();
    extended.push_back (writePreset ("User/New.vlx", 0.0f));
    manager.setPresets (extended);
    EXPECT_EQ (manager.getPresets().size(), 2u);
    EXPECT_EQ (manager.getLists().all.size(), 2u);
    EXPECT_EQ (describeBanks(), "Factory 0 -, User 2 -");
}
