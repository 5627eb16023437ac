// Construction, destruction, buffers and the sample rate, identity and capabilities.
#include "plugin/LooperEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/NoiseTables.h"
#include "vst/AEffEditor.h"
#include "vst/VstStrings.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

uint64_t currentThreadToken() {
#if defined(_WIN32)
  return static_cast<uint64_t>(GetCurrentThreadId());
#else
  return static_cast<uint64_t>(pthread_self());
#endif
}

LooperEffect::LooperEffect(audioMasterCallback master)
    : AudioEffectX(master, kNumPrograms, kNumParameters) {
  lowPassLeft.setCutoff(1.0f);
  lowPassRight.setCutoff(1.0f);
  canMono(true);
  canProcessReplacing(true);
  sampleRate = getSampleRate();
  setNumInputs(2);
  setNumOutputs(3);
  setUniqueID(vstFourCC('C', 'u', 'T', 'a'));

  bpm = 100.0;
  loopSize = 88200;
  fadeLength = static_cast<uint32_t>(sampleRate / 64.0);
  catchUpFade = fadeLength;
  timeInfo.sampleRate = sampleRate;
  timeInfo.timeSigNumerator = 4;
  timeInfo.timeSigDenominator = 4;

  const NoiseTables& tables = sharedNoiseTables();
  denormalTable = tables.denormal;
  noiseTable = tables.noise;

  programs = new (std::nothrow) LooperProgram[kNumPrograms];
  if (!programs || !allocateBuffers(sampleRate)) return;  // incomplete: the entry point refuses it
  makeFactoryPrograms(programs);

  setProgram(0);
  isRecording = 0;
  resetLoop(1);
  publishStatus();
  complete = true;
}

LooperEffect::~LooperEffect() {
  if (editor) editor->close();  // a window left open: its refresh timer reads this effect
  freeBuffers();
  delete[] beatSample[0];
  delete[] beatSample[1];
  delete[] programs;
}

bool LooperEffect::allocateBuffers(double rate) {
  auto length = static_cast<uint32_t>(rate * 60.0);
  auto capture = static_cast<uint32_t>(rate * 2.0);
  float* fresh[6] = {};
  const uint32_t lengths[6] = {length, length, length, length, capture, capture};
  for (int i = 0; i < 6; ++i) {
    fresh[i] = new (std::nothrow) float[lengths[i]]();
    if (!fresh[i]) {
      for (float* p : fresh) delete[] p;
      return false;
    }
  }
  freeBuffers();
  buffer[0] = fresh[0];
  prebuffer[0] = fresh[1];
  buffer[1] = fresh[2];
  prebuffer[1] = fresh[3];
  captureBuffer[0] = fresh[4];
  captureBuffer[1] = fresh[5];
  bufferLength = length;
  captureLength = capture;
  return true;
}

void LooperEffect::freeBuffers() {
  for (float** p : {&buffer[0], &buffer[1], &prebuffer[0], &prebuffer[1], &captureBuffer[0],
                    &captureBuffer[1]}) {
    delete[] *p;
    *p = nullptr;
  }
  bufferLength = captureLength = 0;
}

// Rebuilds everything that depends on the rate. Runs while no audio runs (resume).
void LooperEffect::applySampleRate(double rate) {
  if (!allocateBuffers(rate)) return;  // keep working at the old rate rather than without buffers
  sampleRate = rate;
  timeInfo.sampleRate = rate;
  fadeLength = 1 + static_cast<uint32_t>(std::clamp(static_cast<double>(param(kFadeTime)), 0.0, 1.0) *
                                         rate / 8.0);
  catchUpFade = fadeLength;
  recomputeLoopSize();
  resetLoop(1);
  loopCursor = cursor = preCursor = 0;  // the old positions are meaningless in new buffers
  captureIndex = 0;
}

void LooperEffect::resume() {
  double hostRate = getSampleRate();
  if (hostRate >= 8000.0 && hostRate <= 768000.0 && hostRate != sampleRate) applySampleRate(hostRate);
  if (!beatSampleLoadTried) {
    loadWav(nullptr);
    beatSampleLoadTried = true;
  }
  publishStatus();
  audioRunning.store(true);
}

void LooperEffect::suspend() {
  audioRunning.store(false);
  audioThreadToken.store(0);
  applyQueuedCommands();  // nothing handed over is lost
  publishStatus();
}

bool LooperEffect::getEffectName(char* name) {
  vstStringCopy(name, "Curly Tapir", kVstMaxEffectNameLen - 1);
  return true;
}

bool LooperEffect::getProductString(char* text) {
  vstStringCopy(text, "Curly Tapir", kVstMaxProductStrLen - 1);
  return true;
}

bool LooperEffect::getVendorString(char* text) {
  vstStringCopy(text, "https://curlytapir.example.org", kVstMaxVendorStrLen - 1);
  return true;
}

int32_t LooperEffect::canDo(char* text) {
  static constexpr const char* kCanDo[] = {"sendVstMidiEvent",    "sendVstEvents",
                                          "receiveVstEvents",    "receiveVstMidiEvent",
                                          "receiveVstTimeInfo",  "sendVstTimeInfo"};
  if (!text) return -1;
  for (const char* can : kCanDo)
    if (std::strcmp(text, can) == 0) return 1;
  return -1;
}
