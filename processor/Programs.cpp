// The program record, the five factory programs, and program selection.
#include <cstring>

#include "engine/DefaultParameters.h"
#include "processor/LooperProcessor.h"
#include "text/TextFormat.h"

// The stored record orders its values differently from the indexes: the reverse mode sits at slot
// 15, the range from record mode to first-loop-sets-beats moves one slot up, the MIDI channel sits
// at slot 30, and the range from tap-tempo note to metronome-volume CC moves one slot down.
int32_t LooperProgram::slotOf(int32_t index) {
  if (index == kReverseMode) return 15;
  if (index >= kRecordMode && index <= kFirstLoopSetsBeats) return index + 1;
  if (index == kMidiChannel) return 30;
  if (index >= kTapTempoNote && index <= kMetronomeVolumeCC) return index - 1;
  return index;  // 0..14, 19, 20, 31..35 keep their index
}

// name{} zeroes the whole array before setName copies in the default title, and every parameter
// starts at its value in kDefaultParameterValues.
LooperProgram::LooperProgram() : name{} {
  for (int32_t i = 0; i < kNumParameters; ++i) set(i, kDefaultParameterValues[i]);
  setName("8 Bar Looper");
}

void LooperProgram::setName(const char* text) { copyText(name, text, sizeof(name) - 1); }

// Expects at least five programs that already hold the constructor's defaults: program 0 stays "8
// Bar Looper", and programs 1 to 4 differ from it only in the values set here.
void makeFactoryPrograms(LooperProgram* programs) {
  programs[1].setName("DLt-4");
  programs[1].set(kRecordMode, 0.25f);

  programs[2].setName("DrifterTapir");
  programs[2].set(kFeedBack, 0.8f);
  programs[2].set(kLowPassFreq, 0.7f);
  programs[2].set(kFadeTime, 0.1f);
  programs[2].set(kLowPassSlope, 0.25f);

  programs[3].setName("Moonwalking Tapir");
  programs[3].set(kBars, 0.0305f);
  programs[3].set(kPlaybackDirection, 0.0f);
  programs[3].set(kFeedBack, 0.0f);

  programs[4].setName("16 Bar Tlooper");
  programs[4].set(kBars, 0.122f);
  programs[4].set(kRecordButtonNote, 0.388f);
  programs[4].set(kResetButtonNote, 0.4f);
}

void LooperProcessor::setProgram(int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  currentProgramIndex.store(program, std::memory_order_relaxed);
  // One change that writes every parameter: numbered as the latest write of each, so that a value
  // the engine stores before it has taken the program up cannot overwrite the program's own.
  const uint64_t number = nextWriteNumber.fetch_add(1);
  for (auto& latest : latestWriteOf) latest.store(number);
  submit({EngineCommand::Kind::program, program, 0.0f, number});
  // Every parameter is reported to the host in kParameterApplyOrder, each with the value param()
  // reads for it.
  for (int32_t index : kParameterApplyOrder) host.parameterChanged(index, param(index));
}

void LooperProcessor::applyProgram(int32_t program) {
  if (program < 0 || program >= kNumPrograms) return;
  float record[kNumParameters];
  for (int32_t index = 0; index < kNumParameters; ++index) record[index] = programs[program].get(index);
  engine.applyProgram(record);
}

void LooperProcessor::setProgramName(const char* name) {
  // A null name leaves the current program's name as it was.
  if (name) currentProgram().setName(name);
}

void LooperProcessor::getProgramName(char* name) {
  copyText(name, currentProgram().name, sizeof(currentProgram().name) - 1);
}
