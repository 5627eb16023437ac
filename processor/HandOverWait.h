// Waiting for the audio thread to carry out a hand-over.
#pragma once

#include <memory>

#include "processor/FileTransfers.h"

class LooperProcessor;

// [any thread but the audio thread] Submits the hand-over and waits until it is finished; while
// no audio runs, finishes it on the calling thread. False when the audio thread did not take it up
// within a few seconds (a host that stopped calling the audio pass without suspending us): the
// hand-over is then kept by the processor until it finishes, since the audio thread may still reach it.
// One that could not even be placed within that time (an earlier one its caller gave up on still
// waits) is finished as refused.
bool handOverAndWait(LooperProcessor& processor, std::unique_ptr<HandOver>& handOver);
