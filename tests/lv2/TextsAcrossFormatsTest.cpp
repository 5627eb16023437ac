// Every format shows a parameter in the same words: the VST 2 host's text (effGetParamDisplay and
// effGetParamLabel), the editor's over the VST 2 effect, and the LV2 UI's, which learns the value
// and the looper's state only from the plug-in's ports. Each setting is walked over every step of
// its LV2 port and the edges of its value, in two states of the looper.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/PortLayout.h"
#include "lv2/PortMapping.h"
#include "lv2/ui/PortControls.h"
#include "plugin/EffectControls.h"
#include "processor/ParameterTable.h"
#include "support/FakeHost.h"

namespace {

void noPortWrites(LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}

LV2_URID_Map* testMap() {
  static std::map<std::string, LV2_URID> ids;
  static LV2_URID_Map map{nullptr, [](LV2_URID_Map_Handle, const char* uri) {
                            return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                          }};
  return &map;
}

// Every value a port shows in steps: each whole number of a counted or switched port; a continuous
// port in thousandths of its range and at each whole unit (each %, each BPM). And its edges: the
// ends, the nearest floats inside them, and a little outside (a host may write those).
std::vector<float> portSteps(const PortDescription& port) {
  const float outside = (port.maximum - port.minimum) / 100.0f;
  std::vector<float> steps = {std::nextafter(port.minimum, port.maximum), std::nextafter(port.maximum, port.minimum),
                              port.minimum - outside, port.maximum + outside};
  for (float whole = port.minimum; whole <= port.maximum; whole += 1.0f) steps.push_back(whole);
  if (port.kind == PortKind::Continuous)
    for (int i = 0; i <= 1000; ++i) steps.push_back(port.minimum + (port.maximum - port.minimum) * static_cast<float>(i) / 1000.0f);
  return steps;
}

// Values at the edges of the looper's rules: the halfway switch and the filter's bypass.
const float kEdgeValues[] = {std::nextafter(0.5f, 0.0f), 0.5f, std::nextafter(0.9f, 0.0f), 0.9f};

struct Formats {
  explicit Formats(float sampleRate) {
    effect.setSampleRate(sampleRate);
    effect.processor().changeSampleRate(sampleRate);  // as a resume does, without audio running
    ui = std::make_unique<PortControls>(&noPortWrites, nullptr, testMap(), sampleRate);
  }

  // What the LV2 plug-in tells its UI: each parameter's port (the one being walked as the host
  // writes it), the read-outs, the beats and the tempo.
  void tellUi(int32_t walked, float walkedPort) {
    for (const ParameterEntry& entry : parameterTable()) {
      if (entry.kind == ParameterKind::ReadOut) continue;
      const float v = effect.getParameter(entry.index);
      ui->portEvent(static_cast<uint32_t>(entry.index),
                    entry.index == walked ? walkedPort : lv2port::portOfValue(entry.index, v));
    }
    for (uint32_t port = lv2port::kFirstReadOut; port <= kStatusTapCount; ++port)
      ui->portEvent(port, effect.processor().getParameter(static_cast<int32_t>(port)));
    ui->portEvent(lv2port::kBeatsOut, static_cast<float>(effect.processor().status.beats.load()));
    ui->portEvent(lv2port::kTempoOut, lv2port::tempoPortOf(effect.processor().status.bpm.load()));
  }

  std::string vst(int32_t opcode, int32_t index) {
    char text[128] = {};
    effect.getAeffect()->dispatcher(effect.getAeffect(), opcode, index, 0, text, 0.0f);
    return text;
  }

  // A setting takes the value; a button is not pressed (its text is the looper's state).
  void expectSameTexts(const ParameterEntry& entry, float v, float port) {
    if (entry.kind == ParameterKind::Setting) effect.setParameter(entry.index, v);
    tellUi(entry.index, port);
    SCOPED_TRACE(std::string(entry.name) + " = " + std::to_string(v) + " (port " + std::to_string(port) + ")");
    char editorText[128], uiText[128];
    editor.displayText(entry.index, editorText, sizeof editorText);
    ui->displayText(entry.index, uiText, sizeof uiText);
    const std::string display = vst(effGetParamDisplay, entry.index);
    EXPECT_EQ(editorText, display);
    EXPECT_EQ(uiText, display);
    editor.labelText(entry.index, editorText, sizeof editorText);
    ui->labelText(entry.index, uiText, sizeof uiText);
    const std::string label = vst(effGetParamLabel, entry.index);
    EXPECT_EQ(editorText, label);
    EXPECT_EQ(uiText, label);
  }

  void walk(const ParameterEntry& entry) {
    for (float port : portSteps(entry.port)) expectSameTexts(entry, lv2port::valueOfPort(entry.index, port), port);
    for (float v : kEdgeValues) expectSameTexts(entry, v, lv2port::portOfValue(entry.index, v));
    effect.setParameter(entry.index, entry.defaultValue);
  }

  FakeHost host;
  LooperEffect effect{FakeHost::callback};
  EffectControls editor{effect};
  std::unique_ptr<PortControls> ui;
};

TEST(TextsAcrossFormats, EveryParameterReadsTheSameInEveryFormat) {
  for (const ParameterEntry& entry : parameterTable()) {
    if (entry.kind == ParameterKind::ReadOut) continue;
    Formats atFirstProgram(44100.0f);
    atFirstProgram.walk(entry);
    // Another rate (the cut-off in Hz, the fade in samples), notes for MIDI, the tempo synced.
    Formats otherwise(48000.0f);
    otherwise.effect.setParameter(kMidiNotesOrCCs, 1.0f);
    otherwise.effect.setParameter(kRecordMode, 0.5f);
    otherwise.walk(entry);
  }
}

}  // namespace
