// The text of a debug dump and where it goes.
#pragma once

#include <cstdint>
#include <string>

struct DebugFields;

// [any thread] The label as given, then (fields not null) one line per engine field under the
// engine's own names, the second naming the record mode; the block ends with a line holding one
// space, so successive dumps stay apart.
std::string formatDebugDump(const char* label, const DebugFields* fields, const char* modeText);

// [any thread but the audio thread] "curlyTapirDebug<number>.txt" in the system's folder for
// temporary files (TMPDIR or /tmp, the user's temporary folder on Windows): a host's current folder
// may be read-only or somebody's documents, and is nothing a diagnostic file should litter.
std::string debugDumpPath(uint32_t fileNumber);

// [any thread but the audio thread] Appends text to the file; false when it cannot be written.
bool appendToFile(const std::string& path, const std::string& text);
