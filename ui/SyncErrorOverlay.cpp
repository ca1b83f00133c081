#include "ui/SyncErrorOverlay.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

namespace
{
juce::String getSentenceForCode (int code)
{
    switch (code)
    {
        case 1: return "Windows did not report a Documents folder for this account.";
        case 2: return "The preset folder is not writable. Ransomware protection (Controlled Folder Access) or folder "
                       "permissions may be blocking your audio application; allowing it usually fixes this.";
        case 3:
        case 4: return "The installed factory content is unreadable. Reinstalling the plug-in should repair it.";
        case 5: return "Your older presets could not be backed up, so they were left untouched.";
        case 6: return "A file could not be copied. Another program may have it open.";
        case 7: return "Presets were installed, but the update marker could not be saved.";
        default: return {};
    }
}

// The end of a text file without loading all of a large one; never splits a UTF-8 sequence.
juce::String readTextTail (const juce::File& file, int maxCharacters)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    // Four bytes per character at most.
    const auto maxBytes = static_cast<juce::int64> (maxCharacters) * 4;
    const auto start = juce::jmax (static_cast<juce::int64> (0), stream.getTotalLength() - maxBytes);
    stream.setPosition (start);

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes);

    const auto* data = static_cast<const char*> (bytes.getData());
    size_t skip = 0;

    while (start > 0 && skip < bytes.getSize() && (static_cast<unsigned char> (data[skip]) & 0xc0) == 0x80)
        ++skip;

    const auto text = juce::String::fromUTF8 (data + skip, static_cast<int> (bytes.getSize() - skip));
    return text.getLastCharacters (maxCharacters);
}
} // namespace

SyncErrorOverlay::SyncErrorOverlay (VelnorParameterFloat* scale)
    : ModalBox (scale, 480, 300, false),
      title ("TITLE", "PRESET INSTALL PROBLEM", scale),
      copyButton ("COPY DETAILS", scale),
      okButton ("OK", scale)
{
    addAndMakeVisible (title);
    title.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (copyButton);
    addAndMakeVisible (okButton);
    copyButton.onClick = [this] { copyDetails(); };
    okButton.onClick = [this] { dismiss(); };
}

juce::String SyncErrorOverlay::getFailureKey (const SyncOutcome& failure)
{
    return getSyncSupportCode (failure.code) + "@" + failure.payloadVersion;
}

juce::StringArray SyncErrorOverlay::createMessageLines (const SyncOutcome& failure)
{
    juce::StringArray result;
    result.add ("Some factory presets or documentation could not be installed.");
    result.add (getSentenceForCode (failure.code));
    result.add ({});
    result.add ("Support code: " + getSyncSupportCode (failure.code));

    if (failure.path.isNotEmpty())
        result.add ("Location: " + failure.path);
    if (failure.systemError.isNotEmpty())
        result.add ("System error: " + failure.systemError);
    if (failure.logFile.isNotEmpty())
        result.add ("Details saved to: " + failure.logFile);

    result.add ({});
    result.add ("Your saved presets are not affected. If this keeps happening,");
    result.add ("send the support code and the details file to support.");
    return result;
}

juce::String SyncErrorOverlay::createReport (const SyncOutcome& failure)
{
    juce::StringArray report;
    report.add ("Velnor Audio preset sync report");
    report.add ("support code: " + getSyncSupportCode (failure.code));
    report.add ("step: " + failure.step);
    report.add ("path: " + failure.path);
    report.add ("system error: " + failure.systemError);
    report.add ("detail: " + failure.detail);
    report.add ("payload version: " + failure.payloadVersion);
    report.add ("log file: " + failure.logFile);

    // Only an absolute path names a file; anything else would resolve against the host's
    // working folder.
    if (juce::File::isAbsolutePath (failure.logFile))
    {
        const juce::File log (failure.logFile);

        if (log.existsAsFile())
            report.add ("log tail:\n" + readTextTail (log, maxLogTailCharacters));
    }

    return report.joinIntoString ("\n");
}

void SyncErrorOverlay::setOutcome (const SyncOutcome& failure)
{
    outcome = failure;
    lines = createMessageLines (outcome);
    repaint();
}

void SyncErrorOverlay::copyDetails()
{
    juce::SystemClipboard::copyTextToClipboard (createReport (outcome));
}

void SyncErrorOverlay::dismiss()
{
    setVisible (false);

    if (onAcknowledge)
        onAcknowledge();
}

void SyncErrorOverlay::resized()
{
    const auto s = UiScale::factor (uiScale);
    const auto scaled = [s] (float length) { return UiScale::px (length, s); };

    boxBounds = boxArea();
    const auto w = boxBounds.getWidth();
    const auto h = boxBounds.getHeight();

    const auto pad = scaled (24.0f);
    titleBounds = boxBounds.withHeight (titleBandHeight());
    title.setBounds (titleBounds);

    auto textHeight = juce::jmax (0, h - 2 * pad);
    textHeight = juce::jmax (0, textHeight - scaled (18.0f));
    textHeight = juce::jmax (0, textHeight - scaled (30.0f));
    textBounds = { boxBounds.getX() + pad, boxBounds.getY() + pad + scaled (18.0f), juce::jmax (0, w - 2 * pad), textHeight };

    const auto buttonWidth = scaled (110.0f);
    const auto buttonHeight = scaled (20.0f);
    const auto buttonTop = boxBounds.getY() + h - scaled (32.0f);
    const auto gap = scaled (6.0f);
    copyButton.setBounds (boxBounds.getX() + w / 2 - buttonWidth - gap, buttonTop, buttonWidth, buttonHeight);
    okButton.setBounds (boxBounds.getX() + w / 2 + gap, buttonTop, buttonWidth, buttonHeight);

    repaint();
}

void SyncErrorOverlay::paint (juce::Graphics& g)
{
    ModalBox::paint (g);

    const auto foreground = findColour (VelnorColourIds::foregroundColourId);
    const auto s = UiScale::factor (uiScale);
    g.setColour (foreground);
    g.setFont (getLookAndFeel().getAlertWindowFont().withHeight (13.0f * s));

    const auto lineHeight = static_cast<int> (16.0f * s);
    auto y = textBounds.getY();
    auto remaining = textBounds.getHeight();

    for (const auto& line : lines)
    {
        const auto rowHeight = juce::jmin (lineHeight, remaining);
        g.drawFittedText (line, textBounds.getX(), y, textBounds.getWidth(), rowHeight, juce::Justification::centredLeft, 1);
        y += rowHeight;
        remaining -= rowHeight;
    }
}
