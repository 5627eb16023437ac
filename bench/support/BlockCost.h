// A block's cost split in two: the pass, which grows with the frames, and the fixed work of the
// block (the host's call, the engine's take, the time line, the status, a stretch's set-up). Two
// block sizes of one situation give both; the split shows how far small blocks are from a ratio
// to the large one, in nanoseconds a block rather than as a ratio.
#pragma once

namespace bench {

struct BlockCost {
  double passPerFrame = 0.0;  // ns
  double fixedPerBlock = 0.0;  // ns

  // From ns per frame measured at a small and a large block.
  static BlockCost from(double smallNsPerFrame, int smallFrames, double largeNsPerFrame, int largeFrames) {
    BlockCost cost;
    const double perFrameGap = smallNsPerFrame - largeNsPerFrame;
    cost.fixedPerBlock = perFrameGap / (1.0 / smallFrames - 1.0 / largeFrames);
    cost.passPerFrame = largeNsPerFrame - cost.fixedPerBlock / largeFrames;
    return cost;
  }

  // The most fixed work a block of `frames` may have to cost at most `ratio` times the per-frame
  // figure of a block of `largeFrames`.
  double fixedAllowed(int frames, int largeFrames, double ratio) const {
    return (ratio - 1.0) * passPerFrame / (1.0 / frames - ratio / largeFrames);
  }
};

}  // namespace bench
