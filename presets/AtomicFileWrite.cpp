#include "presets/AtomicFileWrite.h"

juce::Result writeFileAtomically (const juce::File& target,
                                  const std::function<bool (juce::OutputStream&)>& writer,
                                  size_t bufferSize)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return juce::Result::fail ("folder does not exist: " + folder.getFullPathName());

    if (target.isDirectory())
        return juce::Result::fail ("a folder is in the way: " + target.getFullPathName());

    // Hidden and without the target's extension, so a folder scan never takes it for a file.
    const auto temporary = folder.getNonexistentChildFile ("." + target.getFileName() + ".part", {}, false);

    juce::Result result = juce::Result::ok();
    juce::int64 written = 0;
    {
        juce::FileOutputStream stream (temporary, bufferSize);

        if (! stream.openedOk())
            return juce::Result::fail ("cannot write " + temporary.getFullPathName() + ": "
                                       + stream.getStatus().getErrorMessage());

        if (! writer (stream))
            result = juce::Result::fail ("write abandoned: " + target.getFullPathName());

        // flush() also syncs the file to disk, so the rename never exposes a partial file.
        stream.flush();
        written = stream.getPosition();

        if (result.wasOk() && stream.getStatus().failed())
            result = juce::Result::fail ("cannot write " + target.getFullPathName() + ": "
                                         + stream.getStatus().getErrorMessage());
    }

    // The stream reports a failed write but not a short one (a full disk, a file size
    // limit), so the size on disk decides.
    if (result.wasOk() && temporary.getSize() != written)
        result = juce::Result::fail ("cannot write " + target.getFullPathName() + ": the disk is full");

    if (result.wasOk() && ! temporary.replaceFileIn (target))
        result = juce::Result::fail ("cannot replace " + target.getFullPathName());

    if (result.failed())
        temporary.deleteFile();

    return result;
}
