// Writes the cells of every frame of frame_dump_cases.h from the scalar steps
// and from each lane path (NaN where this processor has none), as floats, to
// compare one build's model with another's (frame_dump_table). It uses only
// the model's long-standing interface, so the same file builds against
// earlier commits: g++ -O2 -std=c++20 -I TREE -I bench/accuracy
// bench/accuracy/frame_dump.cpp TREE_BUILD/model/libtarvel_model.a -lsleef
// Usage: tarvel_frame_dump FILE
#include <cmath>
#include <cstdio>
#include <vector>

#include "frame_dump_cases.h"
#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "model/prediction.h"
using namespace tarvel;
using namespace tarvel::dump;
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvel_frame_dump FILE\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (const FrameCase& c : frameCases()) {
        const FrameRequest r =
            mapFrameRequest(c.lat, c.lon, fluxToSunspot(c.flux),
                            dateToDayNumber(float(c.month), float(c.day)), c.utc, c.kind);
        std::vector<float> v(std::size_t{4} * kFrameCells, NAN);
        for (int i = 0; i < kFrameCells; ++i)
            v[i] = predictFrequency(
                r.userLatRadians, r.userLonRadians, r.rowLatRadians[i / kFrameColumns],
                r.columnLonRadians[i % kFrameColumns], r.sunspot, r.dayNumber, r.utcHours, r.kind);
        for (FramePath p : framePathsHere()) {
            FrameValues mhz;
            predictFrame(r, mhz, p);
            for (int i = 0; i < kFrameCells; ++i) v[(1 + int(p)) * kFrameCells + i] = mhz[i];
        }
        std::fwrite(v.data(), 4, v.size(), out);
    }
    std::fclose(out);
}
