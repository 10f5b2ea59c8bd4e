// The frames bench/accuracy's frame dumps hold: 56 locations in classes (the
// poles, 0.1 degree from them, the antimeridian, the equator, elsewhere), 6
// dates and 6 hours each, the flux and the kind cycling.
#pragma once
#include <string>
#include <vector>
namespace tarvel::dump {

// `cls` points to a string literal, so copies of a Loc can share it; frame_dump_table uses it as
// part of its counting key.
struct Loc {
    float lat, lon;
    const char* cls;
};
// `loc` is the index in locations(), from which a reader finds the class again.
struct FrameCase {
    float lat, lon;
    int month, day;
    float utc, flux;
    const char* kind;
    int loc;
};
inline std::vector<Loc> locations() {
    std::vector<Loc> v = {
        {90, 0, "pole"},
        {90, 120, "pole"},
        {-90, 0, "pole"},
        {-90, 45, "pole"},
        {89.9f, 120, "near pole"},
        {89.9f, -30, "near pole"},
        {-89.9f, -60, "near pole"},
        {-89.9f, 100, "near pole"},
        {0, 180, "antimeridian"},
        {0, -180, "antimeridian"},
        {-16.5f, -179.9f, "antimeridian"},
        {52, 179.9f, "antimeridian"},
        {65.1f, 179.3f, "antimeridian"},
        {-40, 180, "antimeridian"},
        {0, 0, "equator"},
        {0, 75, "equator"},
        {0, -100, "equator"},
        {0, 140, "equator"},
    };
    // Elsewhere: a spread of latitudes and longitudes.
    const float lats[] = {-78,   -62,   -45, -34,   -20, -8,    8,  23,  35, 40,
                          42.4f, 51.5f, 60,  64.8f, 71,  78.2f, 84, -84, 12, -55};
    const float lons[] = {75,     71.1f,   -151.2f, 0,  -139.7f, 43.2f, -18.4f, 100, -100, 15.6f,
                          166.7f, -147.7f, 120,     60, -60,     30,    -30,    150, -170, 135};
    // 7 and 20 share no factor, so each longitude is used once though in mixed order: i = 0, 1, 2,
    // 3 take entries 0, 7, 14, 1, and latitude -62 meets longitude 100.
    for (int i = 0; i < 20; ++i) v.push_back({lats[i], lons[(i * 7) % 20], "elsewhere"});
    // These two bring the list from 38 to 40, the number the filler below counts from: its
    // latitudes run from -50 to 55 in steps of 7.
    v.push_back({40, 75, "elsewhere"});
    v.push_back({-33.9f, -151.2f, "elsewhere"});
    // 56 in all.
    while (v.size() < 56)
        v.push_back(
            {-50.0f + 7.0f * float(v.size() - 40), -120.0f + 13.0f * float(v.size()), "elsewhere"});
    return v;
}
// Gives 56 x 6 x 6 = 2016 cases. A dump carries no labels, so writer and reader match cases by
// this order alone; after a change here older dumps no longer fit.
inline std::vector<FrameCase> frameCases() {
    const int dates[6][2] = {{1, 1}, {3, 21}, {6, 21}, {9, 23}, {12, 21}, {12, 31}};
    const float times[6] = {0, 6, 9.5f, 12, 17.25f, 21};
    const float fluxes[5] = {65, 120, 150, 250, 400};
    const char* kinds[3] = {"HPF", "MUF", "FOT"};
    std::vector<FrameCase> v;
    const auto locs = locations();
    int n = 0;
    for (int l = 0; l < (int)locs.size(); ++l)
        for (auto& d : dates)
            for (float t : times) {
                // The flux changes with each case and the kind after every five, so all 15 pairs
                // come up in turn: n = 7 gives flux 150 and "MUF".
                v.push_back({locs[l].lat, locs[l].lon, d[0], d[1], t, fluxes[n % 5],
                             kinds[(n / 5) % 3], l});
                ++n;
            }
    return v;
}

}  // namespace tarvel::dump
