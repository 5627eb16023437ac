// The VST 2 effect's editor window. Apart from the effect, so that the effect (and whatever uses
// it without a window: tests, benchmarks, fuzzers) links no GUI toolkit; the library links both.
#pragma once

class LooperEffect;

// [UI thread] Gives the effect its editor, bound to it through EffectControls; the effect owns
// the editor from then on. False when there was no memory for it (the effect runs without one).
bool attachEditor(LooperEffect& effect);
