// Waiting for the audio thread to carry out a hand-over.
#pragma once

#include <memory>

#include "processor/FileTransfers.h"
#include "processor/EngineCommandQueue.h"

class LooperProcessor;

// [any thread but the audio thread] Submits the hand-over and waits until it is finished; while
// no audio runs, finishes it on the calling thread. False when the audio thread did not take it up
// within a few seconds (a host that stopped calling the audio pass without suspending us): the
// hand-over is then kept by the processor until it finishes, since the audio thread may still reach it.
// One that could not even be queued within that time (the queue stayed full) is finished as
// refused.
bool handOverAndWait(LooperProcessor& processor, std::unique_ptr<HandOver>& handOver,
                     EngineCommand::Kind kind);
