// One loaded plug-in and the host's side of the conversation with it: the audioMaster callback,
// the time line it reports, what the plug-in sends back (automation, MIDI, published time info),
// the file path handed over when the plug-in asks for a file, and the log of all of it.
//
// The host is single-threaded: the plug-in is driven from the one thread of the program, so the
// callback runs there too and a render is the same every time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"
#include "host/TextUtil.h"
#include "host/TimeLine.h"

namespace host {

struct SentCounts {
  int64_t automation = 0;
  int64_t noteOn = 0;
  int64_t noteOff = 0;
  int64_t controller = 0;
  int64_t programChange = 0;
  int64_t otherMidi = 0;
  int64_t otherEvents = 0;
  int64_t timeInfoPublished = 0;
  int64_t timeInfoAsked = 0;
  int64_t fileRequests = 0;
  int64_t fileRequestsAnswered = 0;
  bool publishedTempoValid = false;
  double lastPublishedTempo = 0.0;
};

class HostSession {
 public:
  HostSession(double sampleRate, int32_t blockSize);
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;
  ~HostSession();

  // Loads the library, creates the effect and opens it (effOpen). Error text on failure.
  bool open(const std::string& path, std::string& error);
  AEffect* effect() const { return fx; }

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  // A text the plug-in writes into a host buffer; the buffer is generous and always terminated,
  // because plug-ins often write past the interface's nominal 8 or 24 characters.
  std::string text(int32_t opcode, int32_t index = 0, intptr_t value = 0);

  TimeLine& timeLine() { return transport; }
  void setRenderSample(int64_t sample) { renderSample = sample; }
  int64_t currentSample() const { return renderSample; }
  double sampleRate() const { return rate; }
  int32_t blockSize() const { return block; }
  void setInsideProcess(bool inside) { processing = inside; }

  // Path given to the plug-in at its next file request (empty: the host cancels the request).
  void offerFile(const std::string& path, int32_t command);
  bool fileOfferTaken() const { return offerTaken; }
  void withdrawFile();

  // The log (--log): null means no log. Lines start with the render sample they happened at.
  void setLog(std::FILE* file) { log = file; }
  void logLine(const char* format, ...) TAPIR_PRINTF_FORMAT(2, 3);

  const SentCounts& counts() const { return sent; }
  // What a plug-in of any format sent: a MIDI message at its offset in the block, a time line it
  // published, a time line it was given.
  void noteMidiOut(const unsigned char* bytes, size_t size, int32_t offset);
  void notePublishedTime(const VstTimeInfo& info);
  void noteTimeAsked() { ++sent.timeInfoAsked; }
  void noteAutomation(int32_t index, float value);
  void noteOtherEvent(const char* type, int32_t offset) {
    ++sent.otherEvents;
    logLine("event-out type %s delta %d", type, offset);
  }

  // The audioMaster callback of every effect this process hosts, on the program's one thread (an
  // effect calls it from within the calls the program makes).
  static intptr_t VSTCALLBACK hostCallback(AEffect* effect, int32_t opcode, int32_t index,
                                           intptr_t value, void* ptr, float opt);

 private:
  intptr_t answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void takeEvents(const VstEvents* events);
  void takeTime(const VstTimeInfo* info);
  intptr_t answerFileRequest(VstFileSelect* request);
  intptr_t closeFileRequest(VstFileSelect* request);
  intptr_t canDo(const char* what) const;

  PluginLibrary library;
  AEffect* fx = nullptr;
  bool opened = false;
  double rate;
  int32_t block;
  bool processing = false;
  TimeLine transport;
  VstTimeInfo reported{};
  int64_t renderSample = 0;
  std::FILE* log = nullptr;
  SentCounts sent;
  std::string offeredPath;
  int32_t offeredCommand = 0;
  bool offerTaken = false;
  std::vector<std::unique_ptr<char[]>> pathsWeAllocated;
};

}  // namespace host
