// The plug-in as a render drives it, whatever its format: the render loop (Renderer) talks only to
// this, and each format (VST 2 through its ABI, LV2 through lilv) answers it in its own terms.
//
// Threads: every call comes from the program's one thread, in the order of the render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

class RenderTarget {
 public:
  virtual ~RenderTarget() = default;

  virtual int32_t numInputs() const = 0;
  virtual int32_t numOutputs() const = 0;
  virtual int32_t numPrograms() const = 0;

  // The index of a script's parameter name; empty with the reason in `why`.
  virtual std::optional<int32_t> findParameter(const std::string& name, std::string& why) = 0;
  // A script's `param` line: the value as the script wrote it (0..1 for a normalised parameter).
  virtual void setParameter(int32_t index, float value) = 0;
  // A script's `port` line: a value in the parameter's own units (formats without units take it as
  // written).
  virtual void setPortValue(int32_t index, float value) { setParameter(index, value); }
  virtual void selectProgram(int32_t program) = 0;
  // What the plug-in reports for an index after a block (--watch); empty when it has no such value.
  virtual std::optional<float> readParameter(int32_t index) = 0;

  // A MIDI message for the next block, at `offset` samples into it.
  virtual void addMidi(const unsigned char bytes[3], int32_t offset) = 0;
  // A script's load or save line: hand `path` to the plug-in's own way of loading or saving a file.
  // False when the plug-in never took it.
  virtual bool fileCommand(bool load, int32_t index, const std::string& path) = 0;

  virtual void start() = 0;  // audio about to run
  virtual void stop() = 0;   // audio done
  // One block: the MIDI added since the last block, then the audio. Outputs come zeroed.
  virtual void process(float** inputs, float** outputs, int32_t frames) = 0;
};

}  // namespace host
