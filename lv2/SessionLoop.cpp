/*
 * Has the processor write the session's loop as a 32-bit float WAV, and takes a path from a state
 * value only when a zero ends it and it is not empty.
 */
#include "lv2/SessionLoop.h"

#include <cstring>

#include "processor/LooperProcessor.h"

namespace sessionloop {

const char* save(LooperProcessor& processor, const char* path) {
  return processor.writeLoopFile(path, LooperProcessor::LoopFileFormat::float32);
}

const char* pathOf(const void* value, size_t size) {
  if (!value || size == 0) return nullptr;
  const auto* text = static_cast<const char*>(value);
  const void* end = std::memchr(text, '\0', size);  // reads no further than the zero it finds
  // When end equals text, the first byte is the zero, so the path is empty.
  return end && end != text ? text : nullptr;
}

}  // namespace sessionloop
