// A plain transcription of the prediction's steps, one cell at a time in one
// function, with its own grid, flux, date and kind conversions and the map's
// band rule. It calls nothing of the model: the tests check the model against
// it, and the benchmarks measure the frame function against it.
#pragma once

#include <array>
#include <string_view>

namespace tarvel::oracle {

// How often each branch of the steps was taken, so that a table of cases can
// show which edges it reaches.
struct Reached {
    long oneHop = 0;         // n = 1: the middle of the path
    long twoPoints = 0;      // two control points
    long justOverOne = 0;    // 1 < n < 1/0.9999: the start sampled once
    long manyPoints = 0;     // more than two control points
    long noPath = 0;         // a zero divisor: 110 times the kind factor
    long polarNight = 0;     // control points in polar night
    long daylight = 0;       // ... in daylight, sunrise before sunset in UTC
    long daylightWraps = 0;  // ... in daylight spanning midnight UTC
    long darkness = 0;       // ... in darkness
    long sineMoved = 0;      // a control point's latitude sine of 1 moved to 0.95
    long acrossEquator = 0;  // paths whose ends lie in different hemispheres
};

// As predictFrequency, with the C library's maths; kindFactor is 1, 0.87 or 0.74.
float plainPrediction(float lat1, float lon1, float lat2, float lon2, float sunspot,
                      float dayNumber, float utc, float kindFactor, Reached* reached = nullptr);

// The same steps in double precision, with the single-precision constants.
double plainPredictionInDouble(double lat1, double lon1, double lat2, double lon2, double sunspot,
                               double dayNumber, double utc, double kindFactor);

// The functions the path geometry is worked out with (the latitudes' and
// longitudes' sines and cosines, the arc cosine's arc tangent, the obliquity's
// sine), for steps that use other maths than the C library's.
struct GeometryMaths {
    float (*sin)(float);
    float (*cos)(float);
    float (*atan)(float);
};

// As plainPrediction, with the given functions for the path geometry.
float plainPrediction(const GeometryMaths& maths, float lat1, float lon1, float lat2, float lon2,
                      float sunspot, float dayNumber, float utc, float kindFactor);

// The map's grid: rows 20 to 164 by 8 of the 640 x 200 frame, north to south,
// and columns 12 to 620 by 16, west to east.
inline constexpr int kRows = 19, kColumns = 39;
float gridLatitudeDegrees(int row);
float gridLongitudeDegrees(int column);  // west positive

float sunspotOfFlux(float flux);
float dayNumberOf(int month, int day);
float kindFactorOf(std::string_view kind);

// The band a cell of that frequency is painted in: the first cutoff exceeded
// from the third down gives 3, 2 or 1; none, or above 80 MHz, gives 0.
struct Cutoffs {
    float first, second, third;
};
int band(float mhz, const Cutoffs& cutoffs);

struct GridCase {
    float userLatDegrees, userLonDegrees;
    int month, day;
    float utcHours, flux;
    std::string_view kind;
};

// Every cell of the grid, row by row.
std::array<float, static_cast<std::size_t>(kRows) * kColumns> plainGrid(const GridCase& c,
                                                                        Reached* reached = nullptr);
// The same cells from the steps in double precision.
std::array<double, static_cast<std::size_t>(kRows) * kColumns> plainGridInDouble(const GridCase& c);

}  // namespace tarvel::oracle
