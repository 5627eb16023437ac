/*
 * Turns one snapshot of engine fields into lines of text, names a file for them in the system's
 * temporary folder, and appends the text to that file. The formatter builds each line through a
 * fixed-size buffer, the path comes from the temporary folder plus a numbered name, and the file
 * is opened and closed again on every append.
 */
#include "files/DebugDumpFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>


#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// vsnprintf answers the length it would have written, so a line longer than 127 characters is cut
// to the 127 the buffer holds; a negative answer (an encoding error) or an empty line appends
// nothing.
void appendFormatted(std::string& out, const char* format, ...) {
  char line[128];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (length > 0) out.append(line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
}

std::string temporaryFolder() {
#ifdef _WIN32
  char folder[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // GetTempPathA answers the size it needs when the buffer is too small, so that case and 0 both
  // give an empty folder, and the dump name then stands alone as a relative path.
  if (length > 0 && length < sizeof folder) return std::string(folder, length);
  return std::string();
#else
  const char* fromEnvironment = std::getenv("TMPDIR");
  // Only an absolute TMPDIR is used; a relative or empty one falls back to /tmp.
  std::string folder = fromEnvironment && fromEnvironment[0] == '/' ? fromEnvironment : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
#endif
}

}  // namespace

std::string formatDebugDump(const char* label, const DebugFields* fields, const char* modeText) {
  std::string out = label ? label : "";
  // Without fields the dump is the label alone, with no trailing blank line.
  if (fields == nullptr) return out;
  const DebugFields& f = *fields;
  appendFormatted(out, "TIME = %u \n", static_cast<unsigned>(f.time));
  appendFormatted(out, "Rec Mode: %s \n", modeText ? modeText : "");
  appendFormatted(out, "metsize = %u \n", static_cast<unsigned>(f.metsize));
  appendFormatted(out, "bpm = %f \n", f.bpm);
  appendFormatted(out, "beats = %u \n", static_cast<unsigned>(f.beats));
  appendFormatted(out, " cursor = %u \n", static_cast<unsigned>(f.cursor));
  appendFormatted(out, " preCursor = %u \n", static_cast<unsigned>(f.preCursor));
  appendFormatted(out, " loopCursor = %u \n", static_cast<unsigned>(f.loopCursor));
  appendFormatted(out, " loopSize = %u \n", static_cast<unsigned>(f.loopSize));
  appendFormatted(out, " buffer = %.4f \n", static_cast<double>(f.bufferAtCursor));
  appendFormatted(out, " prebuffer = %.4f \n", static_cast<double>(f.prebufferAtPreCursor));
  appendFormatted(out, " fadeLoop = %u \n", static_cast<unsigned>(f.fadeLoop));
  appendFormatted(out, "  bufferDirection = %i \n", static_cast<int>(f.bufferDirection));
  appendFormatted(out, "  preBufferDirection = %i \n", static_cast<int>(f.preBufferDirection));
  appendFormatted(out, "  useBuffer = %i \n", static_cast<int>(f.useBuffer));
  appendFormatted(out, "  usePreBuffer = %i \n", static_cast<int>(f.usePreBuffer));
  appendFormatted(out, "  loopRunning = %i \n", static_cast<int>(f.loopRunning));
  appendFormatted(out, "  isRecording = %i \n", static_cast<int>(f.isRecording));
  appendFormatted(out, "  recordWaiting = %i \n", static_cast<int>(f.recordWaiting));
  appendFormatted(out, "  resetWaiting = %i \n \n", static_cast<int>(f.resetWaiting));
  return out;
}

std::string debugDumpPath(uint32_t fileNumber) {
  char name[32];
  std::snprintf(name, sizeof name, "curlyTapirDebug%u.txt", static_cast<unsigned>(fileNumber));
  return temporaryFolder() + name;
}

bool appendToFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "a");  // text mode, as a reader of the platform expects
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose flushes stdio's buffer, so a failure there can show a write that fwrite had accepted;
  // the file is closed even when the write fell short.
  return std::fclose(file) == 0 && written;
}
