// `tapir-host info PLUGIN`: everything a host learns about a plug-in before it plays a note.
#include <cstdio>
#include <string>

#include "host/Commands.h"
#include "host/HostSession.h"
#include "host/TextUtil.h"

namespace host {
namespace {

// Maps the effGetPlugCategory answer to a name by its index into the table, with 0 being
// "unknown". Any value below 0, or 12 and above, gives "not known".
const char* categoryName(intptr_t category) {
  static const char* const names[] = {"unknown",   "effect",   "synth",       "analysis",
                                      "mastering", "spatial",  "room effect", "surround effect",
                                      "restoration", "offline", "shell",      "generator"};
  if (category < 0 || category >= static_cast<intptr_t>(sizeof names / sizeof names[0])) return "not known";
  return names[category];
}

// Joins with spaces the names of the known bits that are set, clearing each one from rest. Any
// bits left over are shown once, in hex, as unknown-0x..., and no bits at all gives "none".
std::string decodeFlags(int32_t flags) {
  static const struct {
    int32_t bit;
    const char* name;
  } known[] = {{effFlagsHasEditor, "editor"},
               {effFlagsHasClip, "clip"},
               {effFlagsHasVu, "vu"},
               {effFlagsCanMono, "mono"},
               {effFlagsCanReplacing, "replacing"},
               {effFlagsProgramChunks, "chunks"},
               {effFlagsIsSynth, "synth"},
               {effFlagsNoSoundInStop, "no-sound-in-stop"},
               {effFlagsExtIsAsync, "async"},
               {effFlagsExtHasBuffer, "buffer"},
               {effFlagsCanDoubleReplacing, "double-replacing"}};
  std::string out;
  int32_t rest = flags;
  for (const auto& flag : known) {
    if (!(flags & flag.bit)) continue;
    out += out.empty() ? "" : " ";
    out += flag.name;
    rest &= ~flag.bit;
  }
  if (rest) {
    out += out.empty() ? "" : " ";
    out += formatText("unknown-0x%x", static_cast<unsigned>(rest));
  }
  return out.empty() ? "none" : out;
}

// Reads the ID as four bytes, most significant first, and shows each printable ASCII byte as
// itself and any other as a dot. For example, 0x41420043 gives "AB.C".
std::string fourChars(int32_t id) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    out += (c >= 32 && c < 127) ? c : '.';
  }
  return out;
}

// A nonzero answer means the buffer holds the name, terminated at its last byte in case the
// plug-in filled it. A zero answer falls back to switching programs, which changes the plug-in's
// current program.
std::string programName(HostSession& session, int32_t index) {
  char buffer[1024] = {};
  if (session.dispatch(effGetProgramNameIndexed, index, 0, buffer) != 0) {
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
  }
  // No indexed names: select the program and ask for the current name (restored by the caller).
  session.dispatch(effSetProgram, 0, index);
  return session.text(effGetProgramName);
}

// Reads the current program first so that the switching in programName can be undone. The restore
// is skipped when there are no programs.
void printPrograms(HostSession& session) {
  AEffect* fx = session.effect();
  std::printf("programs:       %d\n", fx->numPrograms);
  intptr_t current = session.dispatch(effGetProgram);
  for (int32_t i = 0; i < fx->numPrograms; ++i) std::printf("  %3d  %s\n", i, programName(session, i).c_str());
  if (fx->numPrograms > 0) session.dispatch(effSetProgram, 0, current);
}

// Display and label are trimmed and joined as "display (label)" only when the label is not empty.
// The value comes straight from getParameter, or is 0 when the effect has no getParameter.
void printParameters(HostSession& session) {
  AEffect* fx = session.effect();
  std::printf("parameters:     %d\n", fx->numParams);
  if (fx->numParams > 0) std::printf("  %3s  %-40s %-32s %s\n", "#", "name", "display (label)", "value");
  for (int32_t i = 0; i < fx->numParams; ++i) {
    std::string shown = trim(session.text(effGetParamDisplay, i));
    std::string label = trim(session.text(effGetParamLabel, i));
    if (!label.empty()) shown += " (" + label + ")";
    float value = fx->getParameter ? fx->getParameter(fx, i) : 0.0f;
    std::printf("  %3d  %-40s %-32s %.6f\n", i, session.text(effGetParamName, i).c_str(), shown.c_str(),
                static_cast<double>(value));
  }
}

// An answer above 0 prints yes, below 0 no, and 0 a question mark; only the first entry has no
// leading space.
void printCanDo(HostSession& session) {
  static const char* const questions[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                                          "sendVstMidiEvent", "receiveVstTimeInfo",  "offline",
                                          "bypass"};
  std::string answers;
  for (const char* q : questions) {
    intptr_t a = session.dispatch(effCanDo, 0, 0, const_cast<char*>(q));
    answers += formatText("%s%s=%s", answers.empty() ? "" : " ", q, a > 0 ? "yes" : a < 0 ? "no" : "?");
  }
  std::printf("can do:         %s\n", answers.c_str());
}

}  // namespace

// Takes exactly one argument. The session uses a fixed 44100 Hz rate and a 512-sample block, since
// nothing is processed. Programs are listed before parameters and the starting program is selected
// again in between, so parameter values are read after that restore.
int runInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: tapir-host info PLUGIN\n");
    return kExitUsage;
  }
  HostSession session(44100.0, 512);
  std::string error;
  if (!session.open(args[0], error)) return fail(error);
  AEffect* fx = session.effect();

  std::printf("file:           %s\n", args[0].c_str());
  std::printf("name:           %s\n", session.text(effGetEffectName).c_str());
  std::printf("vendor:         %s\n", session.text(effGetVendorString).c_str());
  std::printf("product:        %s\n", session.text(effGetProductString).c_str());
  std::printf("vendor version: %ld\n", static_cast<long>(session.dispatch(effGetVendorVersion)));
  std::printf("VST version:    %ld\n", static_cast<long>(session.dispatch(effGetVstVersion)));
  intptr_t category = session.dispatch(effGetPlugCategory);
  std::printf("category:       %ld (%s)\n", static_cast<long>(category), categoryName(category));
  std::printf("inputs:         %d\n", fx->numInputs);
  std::printf("outputs:        %d\n", fx->numOutputs);
  std::printf("initial delay:  %d samples\n", fx->initialDelay);
  std::printf("flags:          0x%04x (%s)\n", static_cast<unsigned>(fx->flags), decodeFlags(fx->flags).c_str());
  std::printf("unique ID:      0x%08x '%s'\n", static_cast<unsigned>(fx->uniqueID), fourChars(fx->uniqueID).c_str());
  std::printf("version:        %d\n", fx->version);
  printCanDo(session);
  printPrograms(session);
  printParameters(session);
  return kExitOk;
}

}  // namespace host
