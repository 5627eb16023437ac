// The built library, loaded as a host loads it and driven only through the effect record.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vst/VstAbi.h"

namespace {

// Stands in for a host: answers the version query with 2400 and every other request with 0. The
// entry point checks that answer, as the test with tooOldHost shows.
intptr_t VSTCALLBACK hostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}
// Answers 0 to every request, the version query included, so both entry points must refuse it with
// a null record.
intptr_t VSTCALLBACK tooOldHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

struct Library {
  // RTLD_NOW resolves every symbol at load, so a missing one fails here, and RTLD_LOCAL keeps the
  // plug-in's symbols out of the global namespace. A failed open leaves the handle null, which the
  // tests assert on.
  void* handle = dlopen(TAPIR_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
  VstPluginMainProc entry(const char* name) {
    return reinterpret_cast<VstPluginMainProc>(dlsym(handle, name));
  }
};

struct PluginAbi : ::testing::Test {
  Library library;
  AEffect* effect = nullptr;

  void SetUp() override {
    // A failing ASSERT in SetUp ends the test before its body; effect then stays null, so TearDown
    // sends no effClose.
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto entry = library.entry("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    effect = entry(hostCallback);
    ASSERT_NE(effect, nullptr);
  }
  void TearDown() override {
    if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
  }
  std::string text(int32_t opcode, int32_t index = 0) {
    // Zeroed so the result is an empty string when the plug-in writes nothing; the string is read
    // up to the first zero byte.
    char buffer[256] = {};
    dispatch(opcode, index, 0, buffer);
    return buffer;
  }
};

TEST_F(PluginAbi, TheRecordDescribesTheLooper) {
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->numPrograms, 5);
  EXPECT_EQ(effect->numParams, 36);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 3);
  EXPECT_EQ(effect->uniqueID, 0x43755461);
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->flags, effFlagsCanMono | effFlagsCanReplacing | effFlagsHasEditor);
  EXPECT_NE(effect->processReplacing, nullptr);
}

TEST_F(PluginAbi, IdentityAndCapabilities) {
  EXPECT_EQ(text(effGetEffectName), "Curly Tapir");
  EXPECT_EQ(text(effGetProductString), "Curly Tapir");
  EXPECT_FALSE(text(effGetVendorString).empty());
  EXPECT_EQ(dispatch(effGetVendorVersion), 1000);
  EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategEffect);
  for (const char* yes : {"sendVstMidiEvent", "sendVstEvents", "receiveVstEvents",
                          "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstTimeInfo"}) {
    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
  }
  // Matching is exact: the name spelled with a capital R, or an empty name, is answered -1.
  for (const char* no : {"bypass", "ReceiveVstEvents", ""}) {
    EXPECT_EQ(dispatch(effCanDo, 0, 0, const_cast<char*>(no)), -1) << no;
  }
}

TEST_F(PluginAbi, ParametersProgramsAndEditorRect) {
  EXPECT_EQ(text(effGetParamName, 35), "Unpause starts from beginning of loop");
  EXPECT_EQ(text(effGetParamDisplay, 0), "8");
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.061f);
  effect->setParameter(effect, 10, 0.5f);
  EXPECT_EQ(text(effGetParamDisplay, 10), "50");
  EXPECT_EQ(text(effGetProgramName), "8 Bar Looper");
  dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(dispatch(effGetProgram), 3);
  EXPECT_EQ(text(effGetProgramName), "Moonwalking Tapir");
  ERect* rect = nullptr;
  // The plug-in writes a pointer to its own rectangle into rect; its 400 by 249 size matches the
  // background picture.
  EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, 400);
  EXPECT_EQ(rect->bottom - rect->top, 249);
}

TEST_F(PluginAbi, OnlyTheEntryPointsAreVisible) {
  EXPECT_NE(library.entry("main"), nullptr);
  // A mangled member function of the effect class must not be found: only the entry points are
  // exported.
  EXPECT_EQ(dlsym(library.handle, "_ZN12LooperEffect12setParameterEif"), nullptr);
}

TEST(PluginEntry, AHostTooOldGetsNothing) {
  Library library;
  ASSERT_NE(library.handle, nullptr);
  EXPECT_EQ(library.entry("VSTPluginMain")(tooOldHost), nullptr);
  EXPECT_EQ(library.entry("main")(tooOldHost), nullptr);
}

}  // namespace
