// One instance of the LV2 plug-in: the looper's processor, fed from the ports and the atom
// sequence, as the LV2 entry points (CurlyTapirEntry.cpp) call it.
//
// Writes. A parameter port whose value differs from what the plug-in last saw is a write of that
// parameter, made at the start of the block in port order; a button port (record, reset, play,
// tap) presses when it rises above 0, and its fall back is no write. Until the host moves a port
// the looper keeps its own value (the first program's), which the port's default shows.
//
// Events. The block is cut at every event of the atom input, so that MIDI, a new host position or
// a loop file request acts at its own sample, as in a host that cuts its blocks there.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/log/logger.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <memory>
#include <string>

#include "lv2/HostPosition.h"
#include "lv2/PortLayout.h"
#include "lv2/Uris.h"
#include "processor/LooperProcessor.h"

class Lv2Looper : private ProcessorHost {
 public:
  // [life cycle] Null when a required feature is missing or the buffers cannot be had.
  static Lv2Looper* create(double rate, const char* bundlePath, const LV2_Feature* const* features);
  ~Lv2Looper() override = default;

  void connect(uint32_t port, void* data);  // [audio] or [life cycle], never beside run()
  void activate();                          // [life cycle]
  void deactivate();                        // [life cycle]
  void run(uint32_t frames);                // [audio]

  // The worker: [not audio] reads or writes a loop file; [audio] its answer.
  LV2_Worker_Status work(LV2_Worker_Respond_Function respond, LV2_Worker_Respond_Handle handle, uint32_t size,
                         const void* data);
  LV2_Worker_Status workResponse(uint32_t size, const void* data);

  // State: the parameter values and the loop (as a 32-bit float WAV file; 16-bit ones of older
  // sessions load too). A loop that cannot be kept or restored is logged (log:Error) and, on
  // restore, shown in the editor's note. save: [not audio], also while run() goes on;
  // restore: [life cycle].
  LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle, const LV2_Feature* const* features);
  LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                           const LV2_Feature* const* features);

  LooperProcessor& looper() { return *processor; }

 private:
  Lv2Looper(double rate, const LV2_URID_Map* map, const LV2_Worker_Schedule* schedule, const LV2_Log_Log* log);

  // ProcessorHost: the looper's calls out, on the audio thread.
  const TimeLine* hostTimeLine() override;
  void publishTimeLine(const TimeLine&) override {}  // an LV2 plug-in cannot lead the host's tempo
  void sendMidi(const MidiMessage& message) override;
  void automate(int32_t, float) override {}           // the host owns the input ports
  void parameterChanged(int32_t, float) override {}   // the UI follows the ports
  int32_t maximumBlockSize() override { return maxBlock; }

  void takePortWrites();
  void takePortIfWritten(uint32_t port);
  void takePortWrite(uint32_t port, float value);
  void adoptPortValues();
  void processAudio(uint32_t from, uint32_t to);
  void takeEvent(const LV2_Atom_Event& event);
  void takePosition(const LV2_Atom_Object& object);
  void takeFileRequest(const LV2_Atom_Object& object);
  void writeReadOuts();
  void tellFileOutcome();
  const char* fileNote() const;
  LV2_State_Status loopNotRestored(const char* file, const char* reason);
  void applyRestoredValues(const float* values, uint32_t count);
  bool loadLoopWhileStopped(const char* path);

  std::unique_ptr<LooperProcessor> processor;
  double sampleRate;
  LooperUris uris;
  const LV2_Worker_Schedule* schedule;
  LV2_Log_Logger logger{};
  int32_t maxBlock = 0;
  bool active = false;

  // Ports.
  const float* controls[lv2port::kNumPorts] = {};
  float* readOuts[lv2port::kNumPorts] = {};
  float lastSeen[lv2port::kNumPorts] = {};
  bool adoptPortsAtNextRun = false;  // after a restore: the ports say what the state already set
  const LV2_Atom_Sequence* controlIn = nullptr;
  LV2_Atom_Sequence* notifyOut = nullptr;
  const float* audioIn[2] = {};
  float* audioOut[3] = {};

  // The run in progress.
  LV2_Atom_Forge forge{};
  LV2_Atom_Forge_Frame notifyFrame{};
  bool notifyOpen = false;
  uint32_t fileOutcomesTold = 0;  // the processor's count of loop-file outcomes, as last told
  bool fileOutcomeAsked = false;  // a UI asked (patch:Get) for the last outcome, told or not
  // The session's loop that the last restore could not bring back, as the editor's note says it;
  // kept while the processor's count of outcomes stays where the restore left it.
  char restoreNote[128] = {};
  uint32_t outcomesAtRestoreNote = 0;
  uint32_t restoreNotes = 0;  // restores that lost their loop, counted with the processor's outcomes
  uint32_t blockOffset = 0;  // where the current piece of the block starts
  int64_t samplesRun = 0;    // samples run since instantiation, at the current piece's start
  HostPosition position;
  TimeLine positionNow;
};
