// Events act at their exact sample: the host ends the block there, applies the events, and goes on
// with a new block, as hosts with sample-accurate automation do. MIDI events at that sample are
// handed over at offset 0 of the new block (the block's first sample) before its audio; with
// --midi-deltas they ride inside the block at their offset instead, as most hosts send MIDI.
#include "host/Renderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "host/TextUtil.h"

namespace host {
namespace {

constexpr double kProgressAbove = 10.0;  // seconds of audio; shorter renders stay quiet

}  // namespace

void Renderer::prepareBuffers() {
  int32_t block = host.blockSize();
  inputs.assign(static_cast<size_t>(target.numInputs()), std::vector<float>(static_cast<size_t>(block)));
  outputs.assign(static_cast<size_t>(target.numOutputs()), std::vector<float>(static_cast<size_t>(block)));
  fileBlock.assign(in.channels(), std::vector<float>(static_cast<size_t>(block)));
  filePointers.clear();
  inputPointers.clear();
  outputPointers.clear();
  for (auto& channel : fileBlock) filePointers.push_back(channel.data());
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
    int64_t end = blockEnd(position, next, events);
    auto frames = static_cast<int32_t>(end - position);
    fillInput(frames);
    processBlock(frames);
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

// A block ends at the block size, at the end of the render, or at the next event. With
// --midi-deltas, MIDI events inside the block do not end it: they go with it at their offset.
int64_t Renderer::blockEnd(int64_t position, size_t& next, const std::vector<ScriptEvent>& events) {
  int64_t end = std::min(position + host.blockSize(), total);
  for (; next < events.size() && events[next].sample < end; ++next) {
    const ScriptEvent& e = events[next];
    if (!opts.midiDeltas || e.action != Action::Midi) return e.sample;
    host.setRenderSample(e.sample);
    host.logLine("script %d: %s", e.line, e.text.c_str());
    host.setRenderSample(position);
    target.addMidi(e.midi, static_cast<int32_t>(e.sample - position));
  }
  return end;
}

void Renderer::applyEvent(const ScriptEvent& e) {
  host.logLine("script %d: %s", e.line, e.text.c_str());
  TimeLine& timeLine = host.timeLine();
  switch (e.action) {
    case Action::Param: target.setParameter(e.index, e.value); break;
    case Action::Port: target.setPortValue(e.index, e.value); break;
    case Action::Load:
    case Action::Save:
      if (!target.fileCommand(e.action == Action::Load, e.index, e.path)) {
        std::fprintf(stderr, "tapir-host: warning: script line %d: the plug-in did not ask for a file\n", e.line);
        host.logLine("script %d: the plug-in did not ask for a file", e.line);
      }
      break;
    case Action::Program: target.selectProgram(e.index); break;
    case Action::Midi: target.addMidi(e.midi, 0); break;
    case Action::Tempo: timeLine.setTempo(e.number); break;
    case Action::Play: timeLine.play(); break;
    case Action::Stop: timeLine.stop(); break;
    case Action::Locate: timeLine.locate(e.number); break;
  }
}

// The plug-in gets its own copy of the input: it may write into its input buffers.
void Renderer::fillInput(int32_t frames) {
  const size_t fileChannels = fileBlock.size();
  if (fileChannels > 0) in.read(filePointers.data(), static_cast<size_t>(frames));
  for (size_t c = 0; c < inputs.size(); ++c) {
    float* dest = inputs[c].data();
    // A mono file feeds every input; otherwise input c takes file channel c, or silence.
    const float* source = fileChannels == 1 ? filePointers[0] : c < fileChannels ? filePointers[c] : nullptr;
    if (source) std::copy_n(source, frames, dest);
    else std::fill_n(dest, frames, 0.0f);
  }
}

void Renderer::processBlock(int32_t frames) {
  for (auto& channel : outputs) std::fill(channel.begin(), channel.begin() + frames, 0.0f);
  target.process(inputPointers.data(), outputPointers.data(), frames);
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
  if (opts.watch.empty()) return;
  std::string line = "watch";
  for (int index : opts.watch) {
    auto value = target.readParameter(index);
    line += ' ' + std::to_string(index) + '=';
    if (!value) {
      line += '-';
      continue;
    }
    // Every block writes this line: to_chars with a precision is printf's %.9g without its cost.
    char text[32];
    line.append(text, std::to_chars(text, text + sizeof text, static_cast<double>(*value),
                                    std::chars_format::general, 9).ptr);
  }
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

}  // namespace host
