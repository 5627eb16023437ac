// `tapir-host render`: runs a WAV file through a plug-in block by block, with a timed script of
// parameter writes, programs, MIDI, host tempo and transport, and writes every output channel.
//
// Events act at their exact sample: the host ends the block there, applies the events, and goes on
// with a new block, as hosts with sample-accurate automation do. MIDI events at that sample are
// handed over (effProcessEvents, deltaFrames 0 = the block's first sample) before the block's audio.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/HostSession.h"
#include "host/RenderOptions.h"
#include "host/Script.h"
#include "host/TextUtil.h"
#include "host/WavFile.h"

namespace host {
namespace {

constexpr int32_t kMaxChannels = 64;
constexpr double kProgressAbove = 10.0;  // seconds of audio; shorter renders stay quiet

// The MIDI events handed to the plug-in for one block; the storage outlives the block's audio,
// because a plug-in may keep the pointers until its process call returns.
class MidiBatch {
 public:
  void add(const unsigned char bytes[3]) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = static_cast<int32_t>(sizeof(VstMidiEvent));
    e.deltaFrames = 0;
    e.midiData[0] = static_cast<char>(bytes[0]);
    e.midiData[1] = static_cast<char>(bytes[1]);
    e.midiData[2] = static_cast<char>(bytes[2]);
    midi.push_back(e);
  }
  bool empty() const { return midi.empty(); }
  void clear() { midi.clear(); }

  VstEvents* list() {
    size_t pointers = midi.size() > 2 ? midi.size() - 2 : 0;
    storage.assign(sizeof(VstEvents) + pointers * sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(storage.data());
    events->numEvents = static_cast<int32_t>(midi.size());
    for (size_t i = 0; i < midi.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    return events;
  }

 private:
  std::vector<VstMidiEvent> midi;
  std::vector<unsigned char> storage;
};

class Renderer {
 public:
  Renderer(const RenderOptions& options, HostSession& session, const WavAudio& input, int64_t length)
      : opts(options), host(session), fx(session.effect()), in(input), total(length) {}

  bool run(const std::vector<ScriptEvent>& events, WavWriter& out, std::string& error);
  const std::vector<float>& peaks() const { return peak; }
  int64_t nonFiniteSamples() const { return nonFinite; }

 private:
  void prepareBuffers();
  void applyEvent(const ScriptEvent& e);
  void fillInput(int64_t at, int32_t frames);
  void processBlock(int32_t frames);
  bool emitBlock(int32_t frames, WavWriter& out, std::string& error);
  void logWatch();
  void reportProgress(int64_t done);

  const RenderOptions& opts;
  HostSession& host;
  AEffect* fx;
  const WavAudio& in;
  int64_t total;
  MidiBatch midi;
  std::vector<std::vector<float>> inputs, outputs;
  std::vector<float*> inputPointers, outputPointers;
  std::vector<float> interleaved;
  std::vector<float> peak;
  int64_t nonFinite = 0;
  int lastProgressTenth = 0;
};

void Renderer::prepareBuffers() {
  int32_t block = host.blockSize();
  inputs.assign(static_cast<size_t>(fx->numInputs), std::vector<float>(static_cast<size_t>(block)));
  outputs.assign(static_cast<size_t>(fx->numOutputs), std::vector<float>(static_cast<size_t>(block)));
  inputPointers.clear();
  outputPointers.clear();
  for (auto& channel : inputs) inputPointers.push_back(channel.data());
  for (auto& channel : outputs) outputPointers.push_back(channel.data());
  interleaved.assign(static_cast<size_t>(block) * outputs.size(), 0.0f);
  peak.assign(outputs.size(), 0.0f);
}

bool Renderer::run(const std::vector<ScriptEvent>& events, WavWriter& out, std::string& error) {
  prepareBuffers();
  size_t next = 0;
  int64_t position = 0;
  while (position < total) {
    host.setRenderSample(position);
    while (next < events.size() && events[next].sample == position) applyEvent(events[next++]);
    int64_t end = std::min(position + host.blockSize(), total);
    if (next < events.size()) end = std::min(end, events[next].sample);
    auto frames = static_cast<int32_t>(end - position);
    fillInput(position, frames);
    if (!midi.empty()) {
      host.dispatch(effProcessEvents, 0, 0, midi.list());
    }
    processBlock(frames);
    midi.clear();
    if (!emitBlock(frames, out, error)) return false;
    logWatch();
    host.timeLine().advance(frames);
    host.timeLine().clearChanged();
    position = end;
    reportProgress(position);
  }
  host.setRenderSample(total);
  return true;
}

void Renderer::applyEvent(const ScriptEvent& e) {
  host.logLine("script %d: %s", e.line, e.text.c_str());
  TimeLine& timeLine = host.timeLine();
  switch (e.action) {
    case Action::Param:
      if (fx->setParameter) fx->setParameter(fx, e.index, e.value);
      break;
    case Action::Load:
    case Action::Save:
      // A person choosing a file works a dialog while the host stands still: the plug-in is
      // suspended for the command, so that it does the file work at once, off its audio path,
      // and the render stays the same from run to run.
      host.offerFile(e.path, e.action == Action::Load ? kVstFileLoad : kVstFileSave);
      host.dispatch(effMainsChanged, 0, 0);
      if (fx->setParameter) fx->setParameter(fx, e.index, 1.0f);
      host.dispatch(effMainsChanged, 0, 1);
      if (!host.fileOfferTaken()) {
        std::fprintf(stderr, "tapir-host: warning: script line %d: the plug-in did not ask for a file\n", e.line);
        host.logLine("script %d: the plug-in did not ask for a file", e.line);
      }
      host.withdrawFile();
      break;
    case Action::Program:
      host.dispatch(effBeginSetProgram);
      host.dispatch(effSetProgram, 0, e.index);
      host.dispatch(effEndSetProgram);
      break;
    case Action::Midi: midi.add(e.midi); break;
    case Action::Tempo: timeLine.setTempo(e.number); break;
    case Action::Play: timeLine.play(); break;
    case Action::Stop: timeLine.stop(); break;
    case Action::Locate: timeLine.locate(e.number); break;
  }
}

// The plug-in gets its own copy of the input: it may write into its input buffers.
void Renderer::fillInput(int64_t at, int32_t frames) {
  size_t fileChannels = in.channels.size();
  for (size_t c = 0; c < inputs.size(); ++c) {
    float* dest = inputs[c].data();
    // A mono file feeds every input; otherwise input c takes file channel c, or silence.
    const std::vector<float>* source = nullptr;
    if (fileChannels == 1) source = &in.channels[0];
    else if (c < fileChannels) source = &in.channels[c];
    for (int32_t i = 0; i < frames; ++i) {
      auto frame = static_cast<size_t>(at + i);
      dest[i] = (source && frame < source->size()) ? (*source)[frame] : 0.0f;
    }
  }
}

void Renderer::processBlock(int32_t frames) {
  for (auto& channel : outputs) std::fill(channel.begin(), channel.begin() + frames, 0.0f);
  host.setInsideProcess(true);
  bool replacing = (fx->flags & effFlagsCanReplacing) && fx->processReplacing;
  if (replacing) fx->processReplacing(fx, inputPointers.data(), outputPointers.data(), frames);
  else if (fx->process) fx->process(fx, inputPointers.data(), outputPointers.data(), frames);
  host.setInsideProcess(false);
}

bool Renderer::emitBlock(int32_t frames, WavWriter& out, std::string& error) {
  size_t channels = outputs.size();
  for (size_t c = 0; c < channels; ++c) {
    for (int32_t i = 0; i < frames; ++i) {
      float v = outputs[c][static_cast<size_t>(i)];
      if (!std::isfinite(v)) ++nonFinite;
      else if (std::fabs(v) > peak[c]) peak[c] = std::fabs(v);
      interleaved[static_cast<size_t>(i) * channels + c] = v;
    }
  }
  return out.write(interleaved.data(), static_cast<size_t>(frames), error);
}

void Renderer::logWatch() {
  if (opts.watch.empty() || !fx->getParameter) return;
  std::string line = "watch";
  for (int index : opts.watch)
    line += formatText(" %d=%.9g", index, static_cast<double>(fx->getParameter(fx, index)));
  host.logLine("%s", line.c_str());
}

void Renderer::reportProgress(int64_t done) {
  double seconds = static_cast<double>(total) / host.sampleRate();
  if (seconds <= kProgressAbove) return;
  int tenth = static_cast<int>(done * 10 / total);
  if (tenth == lastProgressTenth) return;
  lastProgressTenth = tenth;
  std::fprintf(stderr, "tapir-host: rendered %3d%% (%.1f s of %.1f s)\n", tenth * 10,
               static_cast<double>(done) / host.sampleRate(), seconds);
}

std::optional<int32_t> findParameterByName(HostSession& session, const std::string& name, std::string& why) {
  AEffect* fx = session.effect();
  std::vector<int32_t> exact, loose;
  for (int32_t i = 0; i < fx->numParams; ++i) {
    std::string candidate = trim(session.text(effGetParamName, i));
    if (candidate == name) exact.push_back(i);
    else if (lowerCase(candidate) == lowerCase(name)) loose.push_back(i);
  }
  const auto& found = exact.empty() ? loose : exact;
  if (found.size() == 1) return found.front();
  why = found.empty() ? "no parameter is named '" + name + "'"
                      : formatText("%zu parameters are named '%s'; write the index instead", found.size(),
                                   name.c_str());
  return std::nullopt;
}

void printSummary(HostSession& session, const Renderer& renderer, const RenderOptions& opts, int64_t total,
                  size_t scriptEvents) {
  const SentCounts& s = session.counts();
  std::printf("rendered %lld samples (%.3f s) at %.0f Hz in blocks of up to %d, %zu script events\n",
              static_cast<long long>(total), static_cast<double>(total) / session.sampleRate(),
              session.sampleRate(), session.blockSize(), scriptEvents);
  const auto& peaks = renderer.peaks();
  for (size_t c = 0; c < peaks.size(); ++c) {
    double p = peaks[c];
    std::string level = p > 0 ? formatText("%.2f dBFS", 20.0 * std::log10(p)) : std::string("silent");
    std::printf("output %zu: peak %.6f (%s)\n", c + 1, p, level.c_str());
  }
  if (renderer.nonFiniteSamples() > 0)
    std::printf("warning: %lld output samples were NaN or infinite\n",
                static_cast<long long>(renderer.nonFiniteSamples()));
  std::printf("plug-in sent: %lld automation, %lld MIDI (%lld note-on, %lld note-off, %lld cc, %lld program, "
              "%lld other), %lld other events\n",
              static_cast<long long>(s.automation),
              static_cast<long long>(s.noteOn + s.noteOff + s.controller + s.programChange + s.otherMidi),
              static_cast<long long>(s.noteOn), static_cast<long long>(s.noteOff),
              static_cast<long long>(s.controller), static_cast<long long>(s.programChange),
              static_cast<long long>(s.otherMidi), static_cast<long long>(s.otherEvents));
  std::string tempo = s.publishedTempoValid ? formatText(", last tempo %.3f BPM", s.lastPublishedTempo) : "";
  std::printf("plug-in published time info %lld times%s; asked for it %lld times; file requests %lld (%lld "
              "answered)\n",
              static_cast<long long>(s.timeInfoPublished), tempo.c_str(), static_cast<long long>(s.timeInfoAsked),
              static_cast<long long>(s.fileRequests), static_cast<long long>(s.fileRequestsAnswered));
  std::printf("wrote %s (%zu channels, 32-bit float)\n", opts.outPath.c_str(), peaks.size());
}

struct LogFile {
  std::FILE* file = nullptr;
  ~LogFile() {
    if (file) std::fclose(file);
  }
};

}  // namespace

int runRender(const std::vector<std::string>& args) {
  RenderOptions opts;
  std::string error;
  if (!parseRenderOptions(args, opts, error)) {
    std::fprintf(stderr, "tapir-host render: %s\n", error.c_str());
    return kExitUsage;
  }

  WavAudio input;
  if (!opts.inPath.empty() && !readWav(opts.inPath, input, error)) return fail(error);
  if (!opts.inPath.empty() && opts.rate && std::fabs(*opts.rate - input.sampleRate) > 0.5)
    return fail(formatText("%s is at %u Hz but --rate asks for %.0f Hz; the host does not resample",
                           opts.inPath.c_str(), input.sampleRate, *opts.rate));
  double rate = opts.rate ? *opts.rate : (opts.inPath.empty() ? 44100.0 : input.sampleRate);
  int64_t total = opts.seconds ? static_cast<int64_t>(std::llround(*opts.seconds * rate))
                               : static_cast<int64_t>(input.frames());
  if (total <= 0) return fail(opts.inPath + " holds no audio; give --seconds to render silence");

  HostSession session(rate, opts.block);
  if (!session.open(opts.plugin, error)) return fail(error);
  AEffect* fx = session.effect();
  if (fx->numOutputs <= 0 || fx->numOutputs > kMaxChannels || fx->numInputs < 0 || fx->numInputs > kMaxChannels)
    return fail(formatText("the plug-in declares %d inputs and %d outputs; the host renders 0 to %d inputs and 1 "
                           "to %d outputs",
                           fx->numInputs, fx->numOutputs, kMaxChannels, kMaxChannels));
  if (opts.program) {
    if (*opts.program >= fx->numPrograms)
      return fail(fx->numPrograms <= 0 ? formatText("--program %d: the plug-in has no programs", *opts.program)
                                       : formatText("--program %d: the plug-in has %d programs (0 to %d)",
                                                    *opts.program, fx->numPrograms, fx->numPrograms - 1));
    session.dispatch(effBeginSetProgram);
    session.dispatch(effSetProgram, 0, *opts.program);
    session.dispatch(effEndSetProgram);
  }

  std::vector<ScriptEvent> events;
  if (!opts.scriptPath.empty()) {
    ScriptContext context;
    context.sampleRate = rate;
    context.lengthFrames = total;
    context.numPrograms = fx->numPrograms;
    context.findParameter = [&](const std::string& name, std::string& why) {
      return findParameterByName(session, name, why);
    };
    if (!parseScript(opts.scriptPath, context, events, error)) return fail(error);
  }

  LogFile log;
  if (!opts.logPath.empty()) {
    log.file = std::fopen(opts.logPath.c_str(), "w");
    if (!log.file) return fail("cannot write the log " + opts.logPath);
    std::fprintf(log.file, "# tapir-host render log: %s, %.0f Hz, blocks of up to %d\n", opts.plugin.c_str(), rate,
                 opts.block);
    session.setLog(log.file);
  }

  WavWriter out;
  if (!out.open(opts.outPath, static_cast<uint32_t>(std::llround(rate)), static_cast<uint16_t>(fx->numOutputs),
                error))
    return fail(error);

  Renderer renderer(opts, session, input, total);
  session.dispatch(effMainsChanged, 0, 1);  // resume
  session.dispatch(effStartProcess);
  bool rendered = renderer.run(events, out, error);
  session.dispatch(effStopProcess);
  session.dispatch(effMainsChanged, 0, 0);  // suspend
  session.setLog(nullptr);
  if (!rendered || !out.commit(error)) return fail(error);
  printSummary(session, renderer, opts, total, events.size());
  return kExitOk;
}

}  // namespace host
