// The VST 2 binary interface as seen from both sides: the effect record a host receives from the
// plug-in's entry point, the opcodes of the two callbacks, and the records they pass. Our own
// declarations, written from the published layout of the interface; every number here is fixed by
// the ABI so that real hosts and real plug-ins understand us.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// 32-bit Windows has several calling conventions, so the callbacks name __cdecl explicitly; other
// targets have one convention and the macro expands to nothing.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Structures are laid out as the ABI has them: 8-byte packing on Windows, natural elsewhere.
#if defined(_WIN32)
#pragma pack(push, 8)
#endif

// Declared ahead because every callback type below takes an AEffect*, and the full record needs
// those types for its own fields.
struct AEffect;

using audioMasterCallback = intptr_t(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                   intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = intptr_t(VSTCALLBACK*)(AEffect* effect, int32_t opcode, int32_t index,
                                                     intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs,
                                              int32_t sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs,
                                                    double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, int32_t index);

// The entry point every VST 2 library exports (as "VSTPluginMain" and, for old hosts, "main").
using VstPluginMainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback host);

// Packs four characters with the first in the top byte, so vstFourCC('\x01', '\x02', '\x03',
// '\x04') is 0x01020304. Each char passes through uint8_t first, because a char above 0x7F would
// otherwise sign-extend and set every higher bit.
constexpr int32_t vstFourCC(char a, char b, char c, char d) {
  // Shifting in uint32_t means a top byte of 0x80 or more cannot overflow a signed int; only the
  // finished value is cast back to int32_t.
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                              static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// Stored in AEffect::magic so that a reader of the record can tell it apart from an arbitrary
// pointer.
constexpr int32_t kEffectMagic = vstFourCC('V', 's', 't', 'P');

// The record crosses the library boundary by pointer, so field order, types and packing must stay
// exactly as they are; adding, removing or reordering a field moves every later offset.
struct AEffect {
  int32_t magic;
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating (deprecated by the interface, still called by some hosts)
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  intptr_t resvd1;
  intptr_t resvd2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;  // the plug-in's own object
  void* user;    // the host's
  int32_t uniqueID;
  int32_t version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  // Padding that keeps the record at its ABI size; any new field must take its space from here
  // rather than being appended.
  char future[56];
};

// AEffect::flags
enum VstAEffectFlags : int32_t {
  effFlagsHasEditor = 1 << 0,
  effFlagsHasClip = 1 << 1,
  effFlagsHasVu = 1 << 2,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  // Bits 6 and 7 have no flag, and the values jump from 1 << 5 to 1 << 8 as the ABI fixes them, so
  // they must not be renumbered into a sequence.
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsExtIsAsync = 1 << 10,
  effFlagsExtHasBuffer = 1 << 11,
  effFlagsCanDoubleReplacing = 1 << 12,
};

// Host -> plug-in: the dispatcher's opcodes.
enum AEffectOpcodes : int32_t {
  // Only the first value is given, and each later opcode is one more than the entry above it, so
  // inserting or deleting a line shifts every following opcode. The trailing numbers are
  // checkpoints: counting from 0 gives effProcessEvents 25 and effGetNumMidiOutputChannels 79.
  effOpen = 0,
  effClose,
  effSetProgram,
  effGetProgram,
  effSetProgramName,
  effGetProgramName,
  effGetParamLabel,
  effGetParamDisplay,
  effGetParamName,
  effGetVu,
  effSetSampleRate,
  effSetBlockSize,
  effMainsChanged,
  effEditGetRect,
  effEditOpen,
  effEditClose,
  effEditDraw,
  effEditMouse,
  effEditKey,
  effEditIdle,
  effEditTop,
  effEditSleep,
  effIdentify,
  effGetChunk,
  effSetChunk,
  effProcessEvents,  // 25
  effCanBeAutomated,
  effString2Parameter,
  effGetNumProgramCategories,
  effGetProgramNameIndexed,
  effCopyProgram,
  effConnectInput,
  effConnectOutput,
  effGetInputProperties,
  effGetOutputProperties,
  effGetPlugCategory,  // 35
  effGetCurrentPosition,
  effGetDestinationBuffer,
  effOfflineNotify,
  effOfflinePrepare,
  effOfflineRun,
  effProcessVarIo,
  effSetSpeakerArrangement,
  effSetBlockSizeAndSampleRate,
  effSetBypass,
  effGetEffectName,  // 45
  effGetErrorText,
  effGetVendorString,
  effGetProductString,
  effGetVendorVersion,
  effVendorSpecific,  // 50
  effCanDo,
  effGetTailSize,
  effIdle,
  effGetIcon,
  effSetViewPosition,
  effGetParameterProperties,
  effKeysRequired,
  effGetVstVersion,
  effEditKeyDown,  // 59
  effEditKeyUp,
  effSetEditKnobMode,
  effGetMidiProgramName,
  effGetCurrentMidiProgram,
  effGetMidiProgramCategory,
  effHasMidiProgramsChanged,
  effGetMidiKeyName,
  effBeginSetProgram,
  effEndSetProgram,
  effGetSpeakerArrangement,
  effShellGetNextPlugin,
  effStartProcess,  // 71
  effStopProcess,
  effSetTotalSampleToProcess,
  effSetPanLaw,
  effBeginLoadBank,
  effBeginLoadProgram,
  effSetProcessPrecision,
  effGetNumMidiInputChannels,
  effGetNumMidiOutputChannels,
};

// Plug-in -> host: the audioMaster callback's opcodes.
enum AudioMasterOpcodes : int32_t {
  // Numbered by position from 0: audioMasterGetTime lands on 7, audioMasterCanDo on 37, and the
  // last entry, audioMasterGetInputSpeakerArrangement, on 49.
  audioMasterAutomate = 0,
  audioMasterVersion,
  audioMasterCurrentId,
  audioMasterIdle,
  audioMasterPinConnected,
  // Keeps slot 5 occupied so that audioMasterWantMidi stays at 6 and every later opcode keeps its
  // value.
  audioMasterUnused5,
  audioMasterWantMidi,
  audioMasterGetTime,  // 7
  audioMasterProcessEvents,
  audioMasterSetTime,  // 9
  audioMasterTempoAt,
  audioMasterGetNumAutomatableParameters,
  audioMasterGetParameterQuantization,
  audioMasterIOChanged,
  audioMasterNeedIdle,
  audioMasterSizeWindow,
  audioMasterGetSampleRate,  // 16
  audioMasterGetBlockSize,
  audioMasterGetInputLatency,
  audioMasterGetOutputLatency,
  audioMasterGetPreviousPlug,
  audioMasterGetNextPlug,
  audioMasterWillReplaceOrAccumulate,
  audioMasterGetCurrentProcessLevel,  // 23
  audioMasterGetAutomationState,
  audioMasterOfflineStart,
  audioMasterOfflineRead,
  audioMasterOfflineWrite,
  audioMasterOfflineGetCurrentPass,
  audioMasterOfflineGetCurrentMetaPass,
  audioMasterSetOutputSampleRate,
  audioMasterGetOutputSpeakerArrangement,
  audioMasterGetVendorString,  // 32
  audioMasterGetProductString,
  audioMasterGetVendorVersion,
  audioMasterVendorSpecific,
  audioMasterSetIcon,
  audioMasterCanDo,  // 37
  audioMasterGetLanguage,
  audioMasterOpenWindow,
  audioMasterCloseWindow,
  audioMasterGetDirectory,
  audioMasterUpdateDisplay,  // 42
  audioMasterBeginEdit,
  audioMasterEndEdit,
  audioMasterOpenFileSelector,  // 45
  audioMasterCloseFileSelector,
  audioMasterEditFile,
  audioMasterGetChunkFile,
  audioMasterGetInputSpeakerArrangement,
};

// String lengths the interface names (texts of ours may be longer; see AudioEffect for the bounds).
enum VstStringConstants : int32_t {
  // These lengths exclude the terminator: a program name copied with vstStringCopy at up to 24
  // characters needs a 25-byte buffer.
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
};

enum VstPlugCategory : int32_t {
  // Counted from 0 by position, so kPlugCategShell is 10 and kPlugCategGenerator is 11; 0 is also
  // what AudioEffectX::getPlugCategory answers when not overridden.
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
};

// Time information (audioMasterGetTime / audioMasterSetTime).
struct VstTimeInfo {
  // Eight doubles followed by six int32_t leave no internal padding under either packing.
  // samplePos and sampleRate have no matching *Valid bit, while the later fields pair by name with
  // bits in VstTimeInfoFlags.
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  int32_t timeSigNumerator;
  int32_t timeSigDenominator;
  int32_t smpteOffset;
  int32_t smpteFrameRate;
  int32_t samplesToNextClock;
  int32_t flags;
};

enum VstTimeInfoFlags : int32_t {
  // Single-bit masks, tested with & and combined with |; bits 4 and 5 are unassigned, so the
  // automation bits sit at 1 << 6 and 1 << 7.
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// Events (effProcessEvents / audioMasterProcessEvents).
enum VstEventTypes : int32_t {
  // Counted from 1, so kVstSysExType is 6 and a zero type matches none of them.
  kVstMidiType = 1,
  kVstAudioType,
  kVstVideoType,
  kVstParameterType,
  kVstTriggerType,
  kVstSysExType,
};

// The header every event starts with. Four int32_t fields plus 16 data bytes make 32 bytes, the
// same size as VstMidiEvent, so a reader can check type through a VstEvent* and then view the same
// memory as the specific event.
struct VstEvent {
  int32_t type;
  int32_t byteSize;  // size of the event less the first two fields
  int32_t deltaFrames;
  int32_t flags;
  char data[16];
};

// Shares its first four fields with VstEvent; 32 bytes less type and byteSize gives
// kVstMidiEventByteSize = 24.
struct VstMidiEvent {
  int32_t type;
  int32_t byteSize;
  int32_t deltaFrames;
  int32_t flags;
  int32_t noteLength;
  int32_t noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// The byteSize a MIDI event carries: its size less the type and byteSize fields.
constexpr int32_t kVstMidiEventByteSize = static_cast<int32_t>(sizeof(VstMidiEvent) - 2 * sizeof(int32_t));

// events has room for two pointers, so n events with n above 2 need sizeof(VstEvents) + (n - 2) *
// sizeof(VstEvent*) bytes. On 64-bit builds reserved is 8-byte aligned, so 4 padding bytes follow
// numEvents.
struct VstEvents {
  int32_t numEvents;
  intptr_t reserved;
  VstEvent* events[2];  // really numEvents entries
};

// Rectangles and keys of the editor.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct VstKeyCode {
  int32_t character;
  unsigned char virt;
  unsigned char modifier;
};

enum VstVirtualKey : unsigned char {
  // Counted from 1, so VKEY_HELP is 23; every value fits the unsigned char virt field of
  // VstKeyCode.
  VKEY_BACK = 1, VKEY_TAB, VKEY_CLEAR, VKEY_RETURN, VKEY_PAUSE, VKEY_ESCAPE, VKEY_SPACE,
  VKEY_NEXT, VKEY_END, VKEY_HOME, VKEY_LEFT, VKEY_UP, VKEY_RIGHT, VKEY_DOWN, VKEY_PAGEUP,
  VKEY_PAGEDOWN, VKEY_SELECT, VKEY_PRINT, VKEY_ENTER, VKEY_SNAPSHOT, VKEY_INSERT, VKEY_DELETE,
  VKEY_HELP,
};

enum VstModifierKey : unsigned char {
  // Bit masks meant to be combined: Shift with Control is 1 | 8 = 9.
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,
  MODIFIER_CONTROL = 1 << 3,
};

// File selection (audioMasterOpenFileSelector / audioMasterCloseFileSelector).
struct VstFileType {
  // Fixed arrays rather than pointers, so each entry takes 408 bytes inline, and every text must
  // fit its array together with its terminator.
  char name[128];
  char macType[8];
  char dosType[8];
  char unixType[8];
  char mimeType1[128];
  char mimeType2[128];
};

enum VstFileSelectCommand : int32_t {
  kVstFileLoad = 0,
  kVstFileSave,
  kVstMultipleFilesLoad,
  kVstDirectorySelect,
};

enum VstFileSelectType : int32_t {
  kVstFileType = 0,
};

struct VstFileSelect {
  int32_t command;
  int32_t type;
  int32_t macCreator;
  int32_t nbFileTypes;
  VstFileType* fileTypes;
  char title[1024];
  char* initialPath;
  char* returnPath;
  int32_t sizeReturnPath;
  char** returnMultiplePaths;
  int32_t nbReturnPath;
  intptr_t reserved;
  char future[116];
};

#if defined(_WIN32)
#pragma pack(pop)
#endif

// Version numbers exchanged through audioMasterVersion / effGetVstVersion.
constexpr int32_t kVstVersion = 2400;
