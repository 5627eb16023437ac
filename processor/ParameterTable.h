// Every parameter and read-out of the looper, described once: its index, name, label, display,
// kind, and its LV2 port (symbol, range, unit, choices). The VST 2 texts, the LV2 Turtle, the LV2
// UI and the editor all read this table, so a parameter shows the same text in every format.
//
// A new parameter is one more entry at the end of kParameterTable: the indexes already given
// (0..35 the buttons and settings, 37..43 the read-outs) keep their numbers, so that a host's
// stored automation and sessions still fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ParameterIds.h"

// What a parameter is to a player.
enum class ParameterKind {
  Button,   // a press is a command ("Record", "Reset", "Play"); the value itself is not kept
  Setting,  // a value the looper keeps and a program stores
  ReadOut,  // status the looper publishes; nothing writes it
};

// How an LV2 port carries a parameter's value v (0..1): port = minimum + v·(maximum − minimum).
enum class PortKind {
  Continuous,   // any value in the range
  Integer,      // whole numbers: the count the looper decodes, min + trunc(span·v)
  Enumeration,  // whole numbers naming choices (the scale points, 0 .. n−1)
  Toggle,       // 0 or 1
  Trigger,      // a button: a press when the port rises above 0; its fall back is no write
};

struct ScalePoint {
  float value;  // in port units
  const char* label;
};

struct PortDescription {
  const char* symbol;
  PortKind kind;
  float minimum;
  float maximum;
  const char* unit;  // an LV2 units: suffix (bpm, pc, s, coef, beat), or null
  const ScalePoint* scalePoints;  // for an Enumeration: its choices' names, by port value
  int32_t scalePointCount;
};

// What some displays show beside the value itself: the looper's state as a format last learnt it
// (the VST 2 effect from its processor, the LV2 UI from the plug-in's output ports).
struct LooperNow {
  double sampleRate = 44100.0;
  uint32_t beats = 1;        // beats per loop now ("Bars" shows them)
  double bpm = 100.0;        // the tempo now ("Length of a beat" shows it)
  uint32_t fadeLength = 1;   // samples ("Fade Time" shows them)
  bool isRecording = false;
  bool recordNextToo = false;
  bool skipThisPass = false;   // "Reset" dropped the loop being recorded
  bool midiNotes = false;      // "MIDI Notes or CCs" reads notes, not controllers
};

struct ParameterEntry;
using DisplayFunction = void (*)(const ParameterEntry& entry, float v, const LooperNow& now, char* text,
                                 int32_t maxLength);
using LabelFunction = const char* (*)(float v, const LooperNow& now);

struct ParameterEntry {
  int32_t index;  // the VST 2 parameter index, and the LV2 port's index
  const char* name;
  ParameterKind kind;
  const char* label;        // the unit shown after the value ...
  LabelFunction labelNow;   // ... or, where not null, the label as the value and state decide
  DisplayFunction display;  // null: no text (the read-outs)
  float defaultValue;       // v in the first program ("8 Bar Looper"); 0 for a read-out
  PortDescription port;
};

// Every entry, buttons and settings first in index order, then the read-outs.
std::span<const ParameterEntry> parameterTable();
// The entry of `index`, or null where there is none (36, the commands, out of range).
const ParameterEntry* parameterEntry(int32_t index);
// The entry of a button or setting (0 .. kNumParameters − 1), or null.
const ParameterEntry* settingEntry(int32_t index);

// The texts of parameter `index` at value v, at most maxLength characters and the zero ("" where
// the index has none).
void parameterName(int32_t index, char* text, int32_t maxLength);
void parameterLabel(int32_t index, float v, const LooperNow& now, char* text, int32_t maxLength);
void parameterDisplay(int32_t index, float v, const LooperNow& now, char* text, int32_t maxLength);
