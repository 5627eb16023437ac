// The debug dump: a labelled snapshot of the engine state appended to this instance's debug file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "files/DebugDumpFormat.h"
#include "processor/HandOverWait.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProcessor.h"

void LooperProcessor::debugDump(char* text, size_t textSize, int32_t labelOnly) {
  // File access has no place on the audio thread: a dump asked for there is not written.
  if (onAudioThread()) return;
  const char* label = text ? text : "";
  if (labelOnly != 0) {
    appendToFile(debugDumpPath(debugCounter), formatDebugDump(label, nullptr, nullptr));
    return;
  }

  auto capture = std::make_unique<EngineCapture>();
  EngineCapture& taken = *capture;
  std::unique_ptr<HandOver> handOver = std::move(capture);
  if (!handOverAndWait(*this, handOver) || taken.current() != HandOver::done) return;

  const std::string labelCopy = label;  // the label is printed as it was before the mode text
  char modeText[kParameterTextLength + 1] = {};
  getParameterDisplay(kRecordMode, modeText);
  if (text && textSize > 0) {
    const size_t kept = std::min(std::strlen(modeText), textSize - 1);
    std::memcpy(text, modeText, kept);
    text[kept] = '\0';
  }
  appendToFile(debugDumpPath(debugCounter), formatDebugDump(labelCopy.c_str(), &taken.fields, modeText));
}
