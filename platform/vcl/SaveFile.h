// Writing a file as a whole or not at all: a temporary file beside the target, renamed over it.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace vcl {

// Puts a stream buffer in front of the file's own; tests use it to make a write fail midway.
using StreamBufferWrap = std::function<std::unique_ptr<std::streambuf>(std::streambuf& file)>;

// What a save into a pipe that no program reads from fails with.
inline constexpr const char* pipeWithoutReaderText = "The pipe has no reader";

// Writes the file at path (bytes in the system code page) as a whole or not at all. The
// content that write puts into the stream goes to a temporary file created in the target's
// folder under a short name of its own (with the permissions of the file it replaces, or those
// of any new file), which is flushed to the disk and then renamed over the target; an existing
// file of that name is replaced without a question, unless the user may not write it or it
// grants writing to no one (refused to root too, who may write any file): that fails with
// "File access denied".
// A symbolic link is followed and stays: the file it names is replaced, or created when it does
// not exist yet; a link into a folder that does not exist fails as any path into a missing
// folder does ("File not found"). A hard link is not followed: the name saved to gets the new
// file, and the other names of the old one keep the old content.
// On any failure (the file cannot be created, a write fails, the disk is full, the file size
// limit is reached, write throws) an existing file stays as it was and no temporary file is left
// behind; neither is one when a signal ends the program during the save (see
// RemovalOnInterruption). Failures of the file are thrown as EInOutError with the system's
// reason; an exception of write itself passes on.
// A target that exists and is neither a regular file nor a folder (a device, a pipe) cannot be
// replaced: it is written into directly. A pipe that no program reads from is not waited for:
// that fails with pipeWithoutReaderText.
void saveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& write,
                        const StreamBufferWrap& wrap = {});

} // namespace vcl
