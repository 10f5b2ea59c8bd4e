// A plain transcription of the prediction's steps, one cell at a time in one
// function, to measure the frame function against in the same run.
#pragma once

namespace tarvel::bench {

// As predictFrequency; kindFactor is 1, 0.87 or 0.74.
float plainPrediction(float lat1, float lon1, float lat2, float lon2, float sunspot,
                      float dayNumber, float utc, float kindFactor);

}  // namespace tarvel::bench
