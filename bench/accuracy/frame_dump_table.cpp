// The cells of frame dumps (tarvel_frame_dump) against the plain transcription
// in single and in double precision, per location class and per source (the
// scalar steps, each lane path): cells more than 0.002 MHz from the single-
// precision steps (by how far), more than 0.002 MHz from both, and cells whose
// band under the cutoffs 7/14/21, 3.5/10/28 or 1.8/5.3/14 differs from the
// first dump's AVX2 cell (bandsB) or same-source cell (bandsS). Cells of the
// ring where the path is about one hop (1.59 x length 0.998 to 1.0005 in
// double precision, or above 80 MHz in either reading) are counted apart.
// VERBOSE=1 lists the last dump's cells off both readings, BANDS=1 its band
// changes.
// Usage: tarvel_frame_dump_table FIRST.dump [MORE.dump ...]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame_dump_cases.h"
#include "model/conversions.h"
#include "model/frame_prediction.h"
#include "tests/model/plain_transcription.h"
using namespace tarvel;
using namespace tarvel::dump;
// Loads all dumps first, then works out both reference values once per cell and holds every dump
// and source against them. Totals gather in `counts` and are printed at the end.
int main(int argc, char** argv) {
    const auto cases = frameCases();
    const auto locs = locations();
    // Floats per case: four blocks of kFrameCells, the scalar steps first and then the lane paths.
    const size_t per = size_t{4} * kFrameCells;
    std::vector<std::vector<float>> dumps;
    for (int a = 1; a < argc; ++a) {
        FILE* f = std::fopen(argv[a], "rb");
        std::vector<float> v(per * cases.size());
        // A file that can't be opened and one that is too short end in the same message, since
        // either would leave cells without values.
        const bool whole = f != nullptr && std::fread(v.data(), 4, v.size(), f) == v.size();
        if (f != nullptr) std::fclose(f);
        if (!whole) {
            std::fprintf(stderr, "tarvel_frame_dump_table: %s is not a whole dump\n", argv[a]);
            return 1;
        }
        dumps.push_back(std::move(v));
    }
    // The position is the block number in the dump, so the names must keep the order in which the
    // blocks were written.
    const char* srcName[4] = {"scalar", "plain", "SSE", "AVX2"};
    const char* classes[] = {"pole", "near pole", "antimeridian", "equator", "elsewhere", "all"};
    // `b1`, `b2` and `b3` split `single` by size and add up to it.
    struct Count {
        long cells = 0, ring = 0, single = 0, b1 = 0, b2 = 0, b3 = 0, both = 0, bands = 0,
             bandsSame = 0;
    };
    std::map<std::string, Count> counts;  // key: dump|src|class
    // Each row is one set of cutoffs, in rising order.
    const float cut[3][3] = {{7, 14, 21}, {3.5f, 10, 28}, {1.8f, 5.3f, 14}};
    const bool verbose = std::getenv("VERBOSE") != nullptr;
    for (size_t k = 0; k < cases.size(); ++k) {
        const FrameCase& c = cases[k];
        // Built with the same calls as in the dump writer, so cell `i` stands for the same place
        // and moment in both.
        const FrameRequest r =
            mapFrameRequest(c.lat, c.lon, fluxToSunspot(c.flux),
                            dateToDayNumber(float(c.month), float(c.day)), c.utc, c.kind);
        const float kf = oracle::kindFactorOf(c.kind);
        for (int i = 0; i < kFrameCells; ++i) {
            const float lat2 = r.rowLatRadians[i / kFrameColumns],
                        lon2 = r.columnLonRadians[i % kFrameColumns];
            const float s = oracle::plainPrediction(r.userLatRadians, r.userLonRadians, lat2, lon2,
                                                    r.sunspot, r.dayNumber, r.utcHours, kf);
            const double d =
                oracle::plainPredictionInDouble(r.userLatRadians, r.userLonRadians, lat2, lon2,
                                                r.sunspot, r.dayNumber, r.utcHours, kf);
            // The cosine of the angle between the two places on the sphere, by the spherical law
            // of cosines, in double precision throughout.
            const double cd = std::sin(double(r.userLatRadians)) * std::sin(double(lat2)) +
                              std::cos(double(r.userLatRadians)) * std::cos(double(lat2)) *
                                  std::cos(double(lon2) - double(r.userLonRadians));
            // Rounding can push the cosine just past 1 or -1, where acos gives NaN, so it is
            // clamped first. One hop is an angle of about 0.629 radians (1 / 1.59), some 36
            // degrees.
            const double hops = 1.59 * std::acos(std::fmax(-1.0, std::fmin(1.0, cd)));
            const bool ring = (hops >= 0.998 && hops <= 1.0005) || s > 80.0f || d > 80.0;
            for (size_t a = 0; a < dumps.size(); ++a) {
                for (int src = 0; src < 4; ++src) {
                    // The dump is flat: case, then source, then cell. The AVX2 value of case 2 is
                    // at 2 * per + 3 * kFrameCells + i.
                    const float v = dumps[a][k * per + size_t(src) * kFrameCells + i];
                    // NaN marks a path the dumping processor lacked; such cells aren't counted at
                    // all, not even in `cells`.
                    if (std::isnan(v)) continue;
                    // Each cell is counted twice, under its own class and under "all", so the
                    // "all" row is the sum of the others.
                    for (const char* cls : {locs[c.loc].cls, "all"}) {
                        Count& n = counts[std::to_string(a) + "|" + srcName[src] + "|" + cls];
                        ++n.cells;
                        if (ring) {
                            ++n.ring;
                            // Ring cells add to `cells` and `ring` only; the differences and band
                            // changes below leave them out.
                            continue;
                        }
                        const double off = std::fabs(double(v) - double(s));
                        const double offD = std::fabs(double(v) - d);
                        // A cell 0.03 MHz off counts in `single` and in `b2`; one exactly 0.002
                        // off counts in neither.
                        if (off > 0.002) {
                            ++n.single;
                            if (off <= 0.01)
                                ++n.b1;
                            else if (off <= 0.05)
                                ++n.b2;
                            else
                                ++n.b3;
                        }
                        if (off > 0.002 && offD > 0.002) {
                            ++n.both;
                            // The test for "all" prints a cell once, although this loop passes it
                            // twice.
                            if (verbose && a == dumps.size() - 1 && std::strcmp(cls, "all") == 0)
                                std::printf(
                                    "BOTH %s src %s loc %g,%g %d/%d %g flux %g %s cell %d,%d: %.5f "
                                    "single %.5f double %.5f\n",
                                    argv[a + 1], srcName[src], c.lat, c.lon, c.month, c.day, c.utc,
                                    c.flux, c.kind, i / kFrameColumns, i % kFrameColumns, v, s, d);
                        }
                        // Block 3 of the first dump, its AVX2 path, is the common base for every
                        // source of every dump.
                        const float ref = dumps[0][k * per + size_t{3} * kFrameCells + i];
                        // For the first dump this is `v` itself, so its bandsS column is 0.
                        const float refSame = dumps[0][k * per + size_t(src) * kFrameCells + i];
                        // Gathered over the three cutoff sets, so a cell that changes band under
                        // several of them still counts once.
                        bool changed = false, changedSame = false;
                        for (auto& ct : cut) {
                            changed |= oracle::band(v, {ct[0], ct[1], ct[2]}) !=
                                       oracle::band(ref, {ct[0], ct[1], ct[2]});
                            changedSame |= oracle::band(v, {ct[0], ct[1], ct[2]}) !=
                                           oracle::band(refSame, {ct[0], ct[1], ct[2]});
                        }
                        if (changed && std::getenv("BANDS") && std::strcmp(cls, "all") == 0)
                            std::printf(
                                "BAND %s src %s loc %g,%g %d/%d %g flux %g %s cell %d,%d: %.6f "
                                "base %.6f single %.6f double %.6f\n",
                                argv[a + 1], srcName[src], c.lat, c.lon, c.month, c.day, c.utc,
                                c.flux, c.kind, i / kFrameColumns, i % kFrameColumns, v, ref, s, d);
                        n.bands += changed;
                        n.bandsSame += changedSame;
                    }
                }
            }
        }
    }
    // The column widths are those of the rows printed below; change both together.
    std::printf("%-22s %-7s %-13s %8s %5s %7s %-22s %6s %6s %6s\n", "dump", "source", "class",
                "cells", "ring", ">single", "0.002-0.01/-0.05/above", "both", "bandsB", "bandsS");
    for (size_t a = 0; a < dumps.size(); ++a)
        for (const char* src : srcName)
            for (const char* cls : classes) {
                // Looked up with find, since indexing the map would add an empty entry. A source
                // with no values in a dump so gets no row. Rows follow the order of the arrays,
                // not that of the map's keys.
                auto it = counts.find(std::to_string(a) + "|" + src + "|" + cls);
                if (it == counts.end()) continue;
                const Count& n = it->second;
                char split[64];
                std::snprintf(split, sizeof split, "%ld/%ld/%ld", n.b1, n.b2, n.b3);
                std::printf("%-22s %-7s %-13s %8ld %5ld %7ld %-22s %6ld %6ld %6ld\n", argv[a + 1],
                            src, cls, n.cells, n.ring, n.single, split, n.both, n.bands,
                            n.bandsSame);
            }
}
