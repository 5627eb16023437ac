// The text of a debug dump and where it goes.
#pragma once

#include <cstdint>
#include <string>

// The engine fields the debug dump prints, as taken at one moment.
struct DebugFields {
  uint32_t time = 0;
  uint32_t metsize = 0;
  double bpm = 0.0;
  uint32_t beats = 0;
  uint32_t cursor = 0;
  uint32_t preCursor = 0;
  uint32_t loopCursor = 0;
  uint32_t loopSize = 0;
  float bufferAtCursor = 0.0f;
  float prebufferAtPreCursor = 0.0f;
  uint32_t fadeLoop = 0;
  int32_t bufferDirection = 0;
  int32_t preBufferDirection = 0;
  int32_t useBuffer = 0;
  int32_t usePreBuffer = 0;
  int32_t loopRunning = 0;
  int32_t isRecording = 0;
  int32_t recordWaiting = 0;
  int32_t resetWaiting = 0;
};


// [any thread] The label as given, then (fields not null) one line per engine field under the
// engine's own names, the second naming the record mode; the block ends with a line holding one
// space, so successive dumps stay apart.
std::string formatDebugDump(const char* label, const DebugFields* fields, const char* modeText);

// [not audio] "curlyTapirDebug<number>.txt" in the system's folder for
// temporary files (TMPDIR or /tmp, the user's temporary folder on Windows): a host's current folder
// may be read-only or somebody's documents, and is nothing a diagnostic file should litter.
std::string debugDumpPath(uint32_t fileNumber);

// [not audio] Appends text to the file; false when it cannot be written.
bool appendToFile(const std::string& path, const std::string& text);
