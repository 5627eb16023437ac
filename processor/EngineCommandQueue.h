// A bounded lock-free queue of engine changes, from any thread to the engine's owner.
// Many producers (host automation, editor, timer), one consumer (the audio thread at block start).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

struct EngineCommand {
  enum class Kind : int32_t {
    parameter,    // the engine side of setParameter(index, value)
    resetLoop,    // resetLoop(index)
    storeValue,   // a value stored elsewhere first, kept in the engine's copy too
    program,      // program `index` selected: its whole record, as one change
  };
  Kind kind = Kind::parameter;
  int32_t index = 0;
  float value = 0.0f;
  uint64_t number = 0;  // the write's place in the order of all writes (set by the processor)
};

// Vyukov's bounded multi-producer queue: every cell carries a sequence number, so producers claim
// cells with one compare-exchange and the consumer never waits.
template <size_t Capacity>
class BoundedCommandQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

 public:
  BoundedCommandQueue() {
    for (size_t i = 0; i < Capacity; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
  }

  // [any thread] False when the queue is full (the change is dropped; the caller may report it).
  bool push(const EngineCommand& command) {
    size_t position = tail.load(std::memory_order_relaxed);
    for (;;) {
      Cell& cell = cells[position & (Capacity - 1)];
      size_t sequence = cell.sequence.load(std::memory_order_acquire);
      auto difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
      if (difference == 0) {
        if (tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
          cell.command = command;
          cell.sequence.store(position + 1, std::memory_order_release);
          return true;
        }
      } else if (difference < 0) {
        return false;
      } else {
        position = tail.load(std::memory_order_relaxed);
      }
    }
  }

  // [engine owner] Whether pop would find a command: one load, no copy.
  bool hasWaiting() const {
    const size_t position = head.load(std::memory_order_relaxed);
    const size_t sequence = cells[position & (Capacity - 1)].sequence.load(std::memory_order_acquire);
    return static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position + 1) >= 0;
  }

  // [engine owner] False when empty.
  bool pop(EngineCommand& command) {
    if (!hasWaiting()) return false;
    const size_t position = head.load(std::memory_order_relaxed);  // only this thread moves it
    Cell& cell = cells[position & (Capacity - 1)];
    command = cell.command;
    cell.sequence.store(position + Capacity, std::memory_order_release);
    head.store(position + 1, std::memory_order_relaxed);
    return true;
  }

 private:
  struct Cell {
    std::atomic<size_t> sequence;
    EngineCommand command;
  };
  std::array<Cell, Capacity> cells;
  alignas(64) std::atomic<size_t> tail{0};
  alignas(64) std::atomic<size_t> head{0};
};

using EngineCommandQueue = BoundedCommandQueue<1024>;
