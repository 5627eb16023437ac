#include "files/LoopFileLoad.h"

#include <utility>

#include "files/WavReader.h"

LoadedLoop loadLoopFile(const char* path, double sessionRate, uint32_t capacity) {
  LoadedLoop loop;
  if (!(sessionRate > 0.0)) {
    loop.refusal = describeRateConversionStatus(RateConversionStatus::badRate);
    return loop;
  }
  // As many seconds as the buffers hold at the session's rate, at whatever rate the file has.
  WavReadResult read = readWavFile(path, WavReadLimit{capacity, capacity / sessionRate});
  if (!read.ok()) {
    loop.refusal = describeWavReadStatus(read.status);
    return loop;
  }
  if (read.audio.frames() == 0) {
    loop.refusal = "empty WAV file";
    return loop;
  }
  loop.fileRate = read.audio.sampleRate;
  if (loop.fileRate == 0 || loop.fileRate == sessionRate) {
    loop.audio.left = std::move(read.audio.left);
    loop.audio.right = std::move(read.audio.right);
  } else {
    const RateConversionStatus converted =
        convertLoopRate(read.audio.left.data(), read.audio.right.data(), read.audio.frames(),
                        loop.fileRate, sessionRate, loop.audio);
    if (converted != RateConversionStatus::ok) {
      loop.refusal = describeRateConversionStatus(converted);
      return loop;
    }
  }
  if (loop.frames() > capacity) {  // rounding at the new rate can give a frame or so more
    loop.audio.left.resize(capacity);
    loop.audio.right.resize(capacity);
  }
  return loop;
}
