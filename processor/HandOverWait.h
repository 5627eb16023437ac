// Waiting for the audio thread to carry out a hand-over.
#pragma once

#include <memory>

#include "processor/FileTransfers.h"

class LooperProcessor;

// [not audio] Submits the hand-over and waits until it is finished; while
// no audio runs, or once the host has stopped running blocks without suspending us, finishes it on
// the calling thread (after every change made before it). False only when the engine could not be
// had within a few seconds (a host stuck inside a block): the hand-over is then kept by the
// processor until it finishes, since the audio thread may still reach it. One that could not even
// be placed is finished as refused.
bool handOverAndWait(LooperProcessor& processor, std::unique_ptr<HandOver>& handOver);
