#include "presets/BankArtwork.h"

#include "state/JsonHelpers.h"

namespace
{
int readBigEndian16 (const juce::uint8* p)    { return (p[0] << 8) | p[1]; }
int readLittleEndian16 (const juce::uint8* p) { return p[0] | (p[1] << 8); }

juce::int64 readBigEndian32 (const juce::uint8* p)
{
    return (static_cast<juce::int64> (p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

bool readPngDimensions (const juce::uint8* p, size_t size, int& width, int& height)
{
    static constexpr juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // The first chunk must be IHDR: width and height are its first two fields.
    if (size < 24 || std::memcmp (p, signature, sizeof (signature)) != 0 || std::memcmp (p + 12, "IHDR", 4) != 0)
        return false;

    const auto w = readBigEndian32 (p + 16), h = readBigEndian32 (p + 20);
    if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
        return false;

    width = static_cast<int> (w);
    height = static_cast<int> (h);
    return true;
}

bool readGifDimensions (const juce::uint8* p, size_t size, int& width, int& height)
{
    if (size < 10 || (std::memcmp (p, "GIF87a", 6) != 0 && std::memcmp (p, "GIF89a", 6) != 0))
        return false;

    // The decoder sizes its image by the logical screen.
    width = readLittleEndian16 (p + 6);
    height = readLittleEndian16 (p + 8);
    return true;
}

bool isStartOfFrame (int marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool readJpegDimensions (const juce::uint8* p, size_t size, int& width, int& height)
{
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return false;

    size_t pos = 2;

    while (pos < size)
    {
        if (p[pos] != 0xff)
            return false;

        while (pos < size && p[pos] == 0xff)   // fill bytes
            ++pos;

        if (pos >= size)
            return false;

        const int marker = p[pos++];

        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))   // markers without a length
            continue;

        if (marker == 0xd9 || marker == 0xda)   // end of image or start of scan before any frame
            return false;

        if (pos + 2 > size)
            return false;

        const auto length = static_cast<size_t> (readBigEndian16 (p + pos));
        if (length < 2)
            return false;

        if (isStartOfFrame (marker))
        {
            if (pos + 7 > size)
                return false;

            height = readBigEndian16 (p + pos + 3);
            width = readBigEndian16 (p + pos + 5);
            return true;
        }

        pos += length;
    }

    return false;
}
} // namespace

bool BankArtwork::readDimensions (const void* data, size_t size, int& width, int& height)
{
    const auto* p = static_cast<const juce::uint8*> (data);
    return readPngDimensions (p, size, width, height)
        || readGifDimensions (p, size, width, height)
        || readJpegDimensions (p, size, width, height);
}

bool BankArtwork::isWithinPixelCap (int width, int height)
{
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide
        && static_cast<juce::int64> (width) * height <= maxPixels;
}

juce::Image BankArtwork::load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! readFileWithinLimit (file, maxFileBytes, bytes))
        return {};

    int width = 0, height = 0;
    if (! readDimensions (bytes.getData(), bytes.getSize(), width, height) || ! isWithinPixelCap (width, height))
        return {};

    juce::MemoryInputStream stream (bytes, false);
    auto* format = juce::ImageFileFormat::findImageFormatForStream (stream);
    if (format == nullptr)
        return {};

    stream.setPosition (0);
    auto image = format->decodeImage (stream);

    if (image.isValid() && ! isWithinPixelCap (image.getWidth(), image.getHeight()))
        return {};

    return image;
}

juce::Image BankArtwork::findInFolder (const juce::File& bankFolder)
{
    for (const auto* name : { "artwork.png", "artwork.jpg" })
    {
        auto image = load (bankFolder.getChildFile (name));
        if (image.isValid())
            return image;
    }

    return {};
}
