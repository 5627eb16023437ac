/*
 * Advances a loop copy slice by slice for the engine owner and keeps hand-overs whose callers
 * stopped waiting until they finish. It also numbers instances.
 */
#include "processor/FileTransfers.h"

#include <algorithm>

#include "engine/LooperEngine.h"
#include "processor/LoopHandOvers.h"

FileTransfers::~FileTransfers() = default;

void HandOver::carryOut(LooperEngine& engine, FileTransfers& transfers) { apply(engine, transfers); }

void FileTransfers::continueSnapshot(LoopState& engine, int32_t blockFrames) {
  if (copying == nullptr) return;
  // At least four blocks per block: the copy outruns the heads however large the blocks are.
  constexpr uint32_t kSliceFrames = 65536;
  // With 512-frame blocks, four blocks are 2048 frames, so the slice stays at 65536. With
  // 32768-frame blocks, the slice is 131072. Capping at 2^28 keeps the product within 32 bits.
  const uint32_t block = blockFrames > 0 ? static_cast<uint32_t>(blockFrames) : 0;
  copying->copySlice(engine, std::max(kSliceFrames, std::min(block, 1u << 28) * 4), *this);
}

void FileTransfers::finishSnapshot(LoopState& engine) {
  // Using UINT32_MAX as the slice length covers whatever remains of the copy.
  if (copying != nullptr) copying->copySlice(engine, UINT32_MAX, *this);
}

void FileTransfers::retire(std::unique_ptr<HandOver> handOver) {
  std::lock_guard<std::mutex> hold(retiredLock);
  // Every call sweeps out finished hand-overs, so a call with null only sweeps.
  std::erase_if(retired, [](const std::unique_ptr<HandOver>& kept) { return kept->finished(); });
  if (handOver) retired.push_back(std::move(handOver));
}

uint32_t nextDebugFileNumber() {
  // Only distinct numbers matter, so a relaxed increment is enough.
  static std::atomic<uint32_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
