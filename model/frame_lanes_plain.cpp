// The frame's steps one cell at a time, for any processor.
#include "model/frame_lanes.h"
#include "model/plain_lane_ops.h"

namespace tarvel {

void frameLanesPlain(const FrameLaneInputs& in, float* mhz, std::uint8_t* retry) {
    lanes::FrameSteps<lanes::PlainOps>::run(in, mhz, retry);
}

}  // namespace tarvel
