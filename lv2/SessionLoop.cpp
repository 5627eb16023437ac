#include "lv2/SessionLoop.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "files/WavWriter.h"
#include "processor/HandOverWait.h"
#include "processor/LoopHandOvers.h"
#include "processor/LooperProcessor.h"

namespace sessionloop {

// The copy is taken as the processor's own save takes it (LoopHandOvers.h); only the file's
// sample format differs. Its room is the loop's length, grown once if the loop grew meanwhile.
const char* save(LooperProcessor& processor, const char* path) {
  uint32_t room = std::min(processor.status.loopSize.load(), processor.bufferLength());
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto snapshot = std::make_unique<LoopSnapshot>(room);
    if (!snapshot->ok()) return "out of memory";
    LoopSnapshot& copy = *snapshot;
    std::unique_ptr<HandOver> handOver = std::move(snapshot);
    if (!handOverAndWait(processor, handOver)) return "the looper is busy";
    if (copy.current() == HandOver::done) {
      const LoopBufferSet& copied = copy.room;
      const WavWriteResult written = writeWavFloat(path, SavedChannel{copied.loop[0], copied.take[0]},
                                                   SavedChannel{copied.loop[1], copied.take[1]}, copy.frames,
                                                   copy.sampleRate);
      return written.ok() ? nullptr : written.reason();
    }
    if (copy.refusal) return copy.refusal;
    room = std::max(room, copy.neededFrames);
  }
  return "the looper is busy";
}

const char* pathOf(const void* value, size_t size) {
  if (!value || size == 0) return nullptr;
  const auto* text = static_cast<const char*>(value);
  const void* end = std::memchr(text, '\0', size);  // reads no further than the zero it finds
  return end && end != text ? text : nullptr;
}

}  // namespace sessionloop
