// `tapir-host render`: runs a WAV file through a plug-in block by block, with a timed script of
// parameter writes, programs, MIDI, host tempo and transport, and writes every output channel.
#include <cmath>
#include <memory>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/HostSession.h"
#include "host/RenderOptions.h"
#include "host/Renderer.h"
#include "host/Script.h"
#include "host/TextUtil.h"
#include "host/WavFile.h"

namespace host {
namespace {

// Upper bound on both input and output channel counts. It is also what the channel check's message
// quotes.
constexpr int32_t kMaxChannels = 64;

// Prints the end-of-render report: length, each output's peak, any NaN or infinite samples, and
// what the plug-in sent back through the host, as counted by the session.
void printSummary(HostSession& session, const Renderer& renderer, const RenderOptions& opts, int64_t total,
                  size_t scriptEvents) {
  const SentCounts& s = session.counts();
  std::printf("rendered %lld samples (%.3f s) at %.0f Hz in blocks of up to %d, %zu script events\n",
              static_cast<long long>(total), static_cast<double>(total) / session.sampleRate(),
              session.sampleRate(), session.blockSize(), scriptEvents);
  const auto& peaks = renderer.peaks();
  for (size_t c = 0; c < peaks.size(); ++c) {
    double p = peaks[c];
    // A peak of 0.5 prints as -6.02 dBFS. A peak of exactly 0 would give log10(0), so it is
    // printed as "silent" instead.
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
  // The tempo is appended only if the plug-in ever published a valid one; otherwise the sentence
  // goes straight on to the time-info requests.
  std::string tempo = s.publishedTempoValid ? formatText(", last tempo %.3f BPM", s.lastPublishedTempo) : "";
  std::printf("plug-in published time info %lld times%s; asked for it %lld times; file requests %lld (%lld "
              "answered)\n",
              static_cast<long long>(s.timeInfoPublished), tempo.c_str(), static_cast<long long>(s.timeInfoAsked),
              static_cast<long long>(s.fileRequests), static_cast<long long>(s.fileRequestsAnswered));
  std::printf("wrote %s (%zu channels, 32-bit float)\n", opts.outPath.c_str(), peaks.size());
}

// Closes the log file on every return path out of renderThrough, including the early failures.
struct LogFile {
  std::FILE* file = nullptr;
  ~LogFile() {
    if (file) std::fclose(file);
  }
};

}  // namespace

// Prints the message to stderr with the program prefix and gives back the failure exit code, so
// callers can write `return fail(...)`.
int fail(const std::string& message) {
  std::fprintf(stderr, "tapir-host: error: %s\n", message.c_str());
  return kExitFailure;
}

// The steps run in a fixed order, each needing the last. Options are parsed first, then the input
// is opened, then the rate and length are settled. The plug-in is opened with that rate, checked,
// and its starting program is set. The script can only be parsed after that, because it resolves
// parameter names and program counts on the opened plug-in. Then the log and the output file are
// opened and the render runs between start and stop. openTarget decides which plug-in format
// answers.
int renderThrough(const std::vector<std::string>& args, const TargetOpener& openTarget) {
  RenderOptions opts;
  std::string error;
  if (!parseRenderOptions(args, opts, error)) {
    std::fprintf(stderr, "tapir-host render: %s\n", error.c_str());
    return kExitUsage;
  }

  WavInput input;
  if (!opts.inPath.empty() && !input.open(opts.inPath, error)) return fail(error);
  // The input's rate and --rate may differ by at most half a hertz. For example, a 48000 Hz file
  // with --rate 44100 fails here, because nothing converts rates.
  if (!opts.inPath.empty() && opts.rate && std::fabs(*opts.rate - input.sampleRate()) > 0.5)
    return fail(formatText("%s is at %u Hz but --rate asks for %.0f Hz; the host does not resample",
                           opts.inPath.c_str(), input.sampleRate(), *opts.rate));
  // --rate wins. Otherwise the input file's rate is used, and with no input file the rate is 44100
  // Hz.
  double rate = opts.rate ? *opts.rate : (opts.inPath.empty() ? 44100.0 : input.sampleRate());
  // --seconds overrides the file's length. For example, 2.5 s at 48000 Hz gives 120000 frames.
  // Without --seconds the length is the input's frame count.
  int64_t total = opts.seconds ? static_cast<int64_t>(std::llround(*opts.seconds * rate))
                               : static_cast<int64_t>(input.frames());
  // Hit when the input file has zero frames and no --seconds was given. Options parsing already
  // rejects --seconds of zero or less.
  if (total <= 0) return fail(opts.inPath + " holds no audio; give --seconds to render silence");

  HostSession session(rate, opts.block);
  std::unique_ptr<RenderTarget> target = openTarget(session, opts.plugin, error);
  if (!target) return fail(error);
  int32_t numInputs = target->numInputs(), numOutputs = target->numOutputs(), numPrograms = target->numPrograms();
  // The limits are 0 to 64 inputs and 1 to 64 outputs; a plug-in with no outputs would leave
  // nothing to write.
  if (numOutputs <= 0 || numOutputs > kMaxChannels || numInputs < 0 || numInputs > kMaxChannels)
    return fail(formatText("the plug-in declares %d inputs and %d outputs; the host renders 0 to %d inputs and 1 "
                           "to %d outputs",
                           numInputs, numOutputs, kMaxChannels, kMaxChannels));
  if (opts.program) {
    // Only the upper bound is checked here because parseRenderOptions already refuses negative
    // numbers. A plug-in reporting zero programs gets its own message, since "0 to -1" would make
    // no sense.
    if (*opts.program >= numPrograms)
      return fail(numPrograms <= 0 ? formatText("--program %d: the plug-in has no programs", *opts.program)
                                   : formatText("--program %d: the plug-in has %d programs (0 to %d)",
                                                *opts.program, numPrograms, numPrograms - 1));
    target->selectProgram(*opts.program);
  }

  std::vector<ScriptEvent> events;
  if (!opts.scriptPath.empty()) {
    ScriptContext context;
    context.sampleRate = rate;
    context.lengthFrames = total;
    context.numPrograms = numPrograms;
    // Captures target by reference. It is only called inside parseScript below, while target is
    // alive.
    context.findParameter = [&](const std::string& name, std::string& why) {
      return target->findParameter(name, why);
    };
    if (!parseScript(opts.scriptPath, context, events, error)) return fail(error);
  }

  // The log is opened after the script has been parsed, so a bad script leaves no log file behind.
  LogFile log;
  if (!opts.logPath.empty()) {
    log.file = std::fopen(opts.logPath.c_str(), "w");
    if (!log.file) return fail("cannot write the log " + opts.logPath);
    std::fprintf(log.file, "# tapir-host render log: %s, %.0f Hz, blocks of up to %d\n", opts.plugin.c_str(), rate,
                 opts.block);
    session.setLog(log.file);
  }

  WavWriter out;
  // The WAV header takes a whole rate, so for example 44100.4 Hz is written as 44100. The file
  // gets one channel per plug-in output.
  if (!out.open(opts.outPath, static_cast<uint32_t>(std::llround(rate)), static_cast<uint16_t>(numOutputs), error))
    return fail(error);

  Renderer renderer(opts, session, *target, input, total);
  target->start();
  bool rendered = renderer.run(events, out, error);
  // stop runs whether or not the render succeeded. The session is then detached from the log
  // before LogFile closes the file on return.
  target->stop();
  session.setLog(nullptr);
  if (!rendered || !out.commit(error)) return fail(error);
  printSummary(session, renderer, opts, total, events.size());
  return kExitOk;
}

}  // namespace host
