/*
 * Drives one VST 2 effect and answers its audioMaster callback. open loads the library, creates
 * the effect with hostCallback and opens it; after that, dispatch and text forward calls to the
 * effect's dispatcher. Callbacks reach the session through one file-level pointer set in the
 * constructor, and answer then switches on the opcode. What the plug-in sends is tallied in the
 * SentCounts and, when a log is set, written as one line prefixed with the current render sample.
 * A path given to offerFile is handed to the plug-in's next file request, and any buffer the host
 * allocates for it lives until the matching close request.
 */
#include "host/HostSession.h"

#include <cstdarg>
#include <cstring>

namespace host {
namespace {

// The one session of this process; the callback finds it here because a plug-in calls back
// (audioMasterVersion) before its effect record exists.
HostSession* activeSession = nullptr;

// takeEvents rejects a whole list whose count is negative or above this, rather than reading that
// many pointers; a count of exactly 65536 is still accepted.
constexpr int32_t kMaxEventsPerCall = 65536;  // more than any block can hold; guards a bad count
constexpr int32_t kProcessLevelUser = 1;
constexpr int32_t kProcessLevelRealtime = 2;
constexpr int32_t kAutomationOff = 1;
constexpr int32_t kLanguageEnglish = 1;

// Names a MIDI message by the high nibble of its status byte. A note-on with velocity 0 counts as
// a note-off, so 0x90 0x3C 0x00 gives "note-off". Statuses from 0xF0 up, and any byte below 0x80,
// fall to "system".
const char* midiKind(unsigned status, unsigned velocity) {
  switch (status & 0xF0) {
    case 0x80: return "note-off";
    case 0x90: return velocity == 0 ? "note-off" : "note-on";
    case 0xA0: return "aftertouch";
    case 0xB0: return "cc";
    case 0xC0: return "program";
    case 0xD0: return "pressure";
    case 0xE0: return "pitch-bend";
    default: return "system";
  }
}

}  // namespace

// Makes this session the one the callback finds, replacing any earlier one; the time line is built
// with the same sample rate.
HostSession::HostSession(double sampleRate, int32_t blockSize)
    : rate(sampleRate), block(blockSize), transport(sampleRate) {
  activeSession = this;
}

// effClose is sent only when open got as far as effOpen, and no call reaches the effect after it.
// The file-level pointer is cleared only if it still names this session, so a newer session stays
// reachable.
HostSession::~HostSession() {
  if (fx && opened) fx->dispatcher(fx, effClose, 0, 0, nullptr, 0.0f);  // the plug-in deletes itself
  fx = nullptr;
  if (activeSession == this) activeSession = nullptr;
}

// Order matters: the library loads before createEffect, and effOpen precedes the sample rate and
// block size. opened is set right after effOpen, so the destructor sends effClose exactly when
// effOpen was sent. On a failed load or create, fx stays null and error holds the reason.
bool HostSession::open(const std::string& path, std::string& error) {
  if (!library.load(path, error)) return false;
  fx = library.createEffect(&HostSession::hostCallback, error);
  if (!fx) return false;
  dispatch(effOpen);
  opened = true;
  dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  dispatch(effSetBlockSize, 0, block);
  return true;
}

// Needs a created effect: fx is used without a check, so this may be called only after a
// successful open.
intptr_t HostSession::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return fx->dispatcher(fx, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a plug-in that writes nothing yields an empty string. Forcing the
// last byte to zero keeps even a full 1024-byte write terminated, at 1023 characters.
std::string HostSession::text(int32_t opcode, int32_t index, intptr_t value) {
  char buffer[1024] = {};
  dispatch(opcode, index, value, buffer);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

// A new offer replaces any earlier one and resets offerTaken, so fileOfferTaken reports on this
// offer alone.
void HostSession::offerFile(const std::string& path, int32_t command) {
  offeredPath = path;
  offeredCommand = command;
  offerTaken = false;
}

// offeredCommand is left as it was; with the path empty, answerFileRequest cancels before the
// command is compared.
void HostSession::withdrawFile() {
  offeredPath.clear();
  offerTaken = false;
}

// Without a log this returns before reading the arguments. Each line is "@SAMPLE ", the formatted
// text and a newline, e.g. "@1024 automate 3 0.5".
void HostSession::logLine(const char* format, ...) {
  if (!log) return;
  std::fprintf(log, "@%lld ", static_cast<long long>(renderSample));
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fputc('\n', log);
}

// audioMasterVersion is answered before the session check because a plug-in may ask for it while
// createEffect is still running. Every other opcode gets 0 when there is no session. The effect
// argument is ignored, so all effects share the one session.
intptr_t VSTCALLBACK HostSession::hostCallback(AEffect*, int32_t opcode, int32_t index, intptr_t value,
                                               void* ptr, float opt) {
  if (opcode == audioMasterVersion) return kVstVersion;
  if (!activeSession) return 0;
  return activeSession->answer(opcode, index, value, ptr, opt);
}

// Unknown opcodes answer 0. audioMasterGetTime returns a pointer to the member reported, refilled
// from the time line at the current render sample on each request. The pointer stays valid while
// the session lives, but its contents change at the next request.
intptr_t HostSession::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterAutomate: noteAutomation(index, opt); return 0;
    case audioMasterCurrentId: return fx ? fx->uniqueID : 0;
    case audioMasterIdle: return 0;
    case audioMasterWantMidi: return 1;
    case audioMasterGetTime:
      ++sent.timeInfoAsked;
      reported = transport.snapshot(renderSample);
      (void)value;  // the filter: we always fill every field we know
      return reinterpret_cast<intptr_t>(&reported);
    case audioMasterProcessEvents: takeEvents(static_cast<const VstEvents*>(ptr)); return 1;
    case audioMasterSetTime: takeTime(static_cast<const VstTimeInfo*>(ptr)); return 1;
    // The rate is truncated to an integer, so 44100.0 gives 44100.
    case audioMasterGetSampleRate: return static_cast<intptr_t>(rate);
    case audioMasterGetBlockSize: return block;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency: return 0;
    // Follows setInsideProcess: realtime while the caller marks a process call as running, user
    // otherwise.
    case audioMasterGetCurrentProcessLevel: return processing ? kProcessLevelRealtime : kProcessLevelUser;
    case audioMasterGetAutomationState: return kAutomationOff;
    case audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "Curly Tapir");
      return ptr ? 1 : 0;
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), "tapir-host");
      return ptr ? 1 : 0;
    case audioMasterGetVendorVersion: return 1000;
    case audioMasterCanDo: return ptr ? canDo(static_cast<const char*>(ptr)) : 0;
    case audioMasterGetLanguage: return kLanguageEnglish;
    case audioMasterUpdateDisplay: return 0;
    // Edit begin and end are only logged, as "begin-edit 5" or "end-edit 5" for parameter 5, and
    // acknowledged with 1.
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      logLine("%s %d", opcode == audioMasterBeginEdit ? "begin-edit" : "end-edit", index);
      return 1;
    case audioMasterOpenFileSelector: return answerFileRequest(static_cast<VstFileSelect*>(ptr));
    case audioMasterCloseFileSelector: return closeFileRequest(static_cast<VstFileSelect*>(ptr));
    default: return 0;
  }
}

// Gives 1 for a name in the first list, -1 for a name in the second and 0 for anything else. The
// comparison is exact and case-sensitive, so "sendvstevents" gets 0.
intptr_t HostSession::canDo(const char* what) const {
  static const char* const yes[] = {"sendVstEvents",    "sendVstMidiEvent",    "sendVstTimeInfo",
                                    "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                    "openFileSelector", "closeFileSelector",   "startStopProcess",
                                    "supplyIdle"};
  for (const char* name : yes)
    if (std::strcmp(what, name) == 0) return 1;
  static const char* const no[] = {"sizeWindow", "offline", "editFile", "openFileSelector2",
                                   "acceptIOChanges", "reportConnectionChanges"};
  for (const char* name : no)
    if (std::strcmp(what, name) == 0) return -1;
  return 0;
}

// The list is checked as a whole before any event is read. Null entries are skipped, and non-MIDI
// events are counted and logged by type. Each MIDI event passes its first three data bytes and its
// delta to noteMidiOut.
void HostSession::takeEvents(const VstEvents* events) {
  if (!events || events->numEvents < 0 || events->numEvents > kMaxEventsPerCall) {
    logLine("midi-out rejected: bad event list");
    return;
  }
  for (int32_t i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = events->events[i];
    if (!event) continue;
    if (event->type != kVstMidiType) {
      ++sent.otherEvents;
      logLine("event-out type %d delta %d", event->type, event->deltaFrames);
      continue;
    }
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    noteMidiOut(reinterpret_cast<const unsigned char*>(midi->midiData), 3, midi->deltaFrames);
  }
}

void HostSession::noteAutomation(int32_t index, float value) {
  ++sent.automation;
  logLine("automate %d %.9g", index, static_cast<double>(value));
}

// A missing byte reads as zero, so a one-byte message 0xC5 is logged as program on channel 6 with
// data 0 0. The line shows the raw bytes in hex, then the kind, the 1-based channel and both data
// bytes in decimal.
void HostSession::noteMidiOut(const unsigned char* bytes, size_t size, int32_t offset) {
  unsigned status = size > 0 ? bytes[0] : 0;
  unsigned data1 = size > 1 ? bytes[1] : 0;
  unsigned data2 = size > 2 ? bytes[2] : 0;
  const char* kind = midiKind(status, data2);
  if (std::strcmp(kind, "note-on") == 0) ++sent.noteOn;
  else if (std::strcmp(kind, "note-off") == 0) ++sent.noteOff;
  else if (std::strcmp(kind, "cc") == 0) ++sent.controller;
  else if (std::strcmp(kind, "program") == 0) ++sent.programChange;
  else ++sent.otherMidi;
  logLine("midi-out delta %d %02x %02x %02x %s ch %u %u %u", offset, status, data1, data2, kind, (status & 0x0F) + 1,
          data1, data2);
}

void HostSession::takeTime(const VstTimeInfo* info) {
  if (info) notePublishedTime(*info);
}

// Every published time info is counted, but a tempo is kept only when its valid flag is set.
// lastPublishedTempo is therefore the latest valid tempo, not the latest one sent.
void HostSession::notePublishedTime(const VstTimeInfo& info) {
  ++sent.timeInfoPublished;
  if (info.flags & kVstTempoValid) {
    sent.publishedTempoValid = true;
    sent.lastPublishedTempo = info.tempo;
  }
  logLine("time-in tempo %.6f ppq %.6f samplepos %.0f flags 0x%04x%s%s%s%s", info.tempo, info.ppqPos,
          info.samplePos, static_cast<unsigned>(info.flags),
          (info.flags & kVstTransportPlaying) ? " playing" : " stopped",
          (info.flags & kVstTempoValid) ? " tempo-valid" : "", (info.flags & kVstPpqPosValid) ? " ppq-valid" : "",
          (info.flags & kVstBarsValid) ? " bars-valid" : "");
}

// A script's load or save line offers a path; the plug-in's next file request gets it instead of
// a dialog. With nothing on offer the request is cancelled, as a person closing the dialog would.
intptr_t HostSession::answerFileRequest(VstFileSelect* request) {
  if (!request) return 0;
  // Every non-null request is counted, so fileRequests minus fileRequestsAnswered is the number
  // cancelled.
  ++sent.fileRequests;
  const char* verb = request->command == kVstFileSave ? "save" : "load";
  // Cancels when nothing is on offer, or when the command is neither load nor save; such a command
  // is logged as a load.
  if (offeredPath.empty() || (request->command != kVstFileLoad && request->command != kVstFileSave)) {
    logLine("file-request %s cancelled (no path offered)", verb);
    return 0;
  }
  // A path offered for saving does not answer a load request, and the reverse.
  if (request->command != offeredCommand) {
    logLine("file-request %s cancelled (the script offered a path to %s)", verb,
            offeredCommand == kVstFileSave ? "save" : "load");
    return 0;
  }
  // needed includes the terminating zero. A 12-character path needs 13 bytes, so a plug-in buffer
  // of 12 cancels the request.
  size_t needed = offeredPath.size() + 1;
  if (request->returnPath) {
    if (request->sizeReturnPath < 0 || static_cast<size_t>(request->sizeReturnPath) < needed) {
      logLine("file-request %s cancelled (path longer than the plug-in's buffer)", verb);
      return 0;
    }
  } else {
    // The plug-in left the buffer to us; it stays ours and goes at audioMasterCloseFileSelector.
    pathsWeAllocated.push_back(std::make_unique<char[]>(needed));
    request->returnPath = pathsWeAllocated.back().get();
    request->sizeReturnPath = static_cast<int32_t>(needed);
  }
  // Copies the path with its zero and reports one path. The offer is not cleared, so later
  // requests with the same command get the same path until offerFile or withdrawFile is called.
  std::memcpy(request->returnPath, offeredPath.c_str(), needed);
  request->nbReturnPath = 1;
  ++sent.fileRequestsAnswered;
  offerTaken = true;
  logLine("file-request %s answered %s", verb, offeredPath.c_str());
  return 1;
}

// Frees the buffer only when returnPath is one this session allocated, and then clears the
// plug-in's pointer and size. A buffer the plug-in supplied is left alone. Any non-null request
// gets 1.
intptr_t HostSession::closeFileRequest(VstFileSelect* request) {
  if (!request) return 0;
  for (auto it = pathsWeAllocated.begin(); it != pathsWeAllocated.end(); ++it) {
    if (it->get() == request->returnPath) {
      request->returnPath = nullptr;
      request->sizeReturnPath = 0;
      pathsWeAllocated.erase(it);
      break;
    }
  }
  return 1;
}

}  // namespace host
