/*
 * Checks and converts the text and numbers of station files, keeping no state. The refusal
 * functions return a reason, or an empty string when the input passes, so callers can hand the
 * reason on as it is.
 */
#include "solar/station_text.h"

#include <charconv>
#include <cmath>

#include "solar/bulletin_text.h"
#include "solar/station_measurements.h"

namespace tarvel::solar {

std::string stationTextRefusal(std::string_view text) {
    return textRefusal(text, kLargestStationFile, "over 4 MB, not a station file",
                       "a station file");
}

std::optional<double> decimalNumber(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    // from_chars takes no leading plus.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The fixed format leaves the exponent of "1e5" unread, so the end test refuses it; "inf" and
    // "nan" do parse and fail on isfinite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string positionRefusal(double latitude, double longitude) {
    // Written as a negated range so that NaN is refused too.
    if (!(latitude >= -90 && latitude <= 90)) return "the latitude is not -90 to 90";
    if (!(longitude >= -180 && longitude <= 360)) return "the longitude is not -180 to 360";
    return "";
}

double eastLongitude(double longitude) {
    return longitude > 180 ? longitude - 360 : longitude;
}

std::optional<int> confidenceOf(double score) {
    // The two special scores lie outside 0 to 100 and must be tested before the range.
    if (score == 999) return 100;
    if (score == -1) return -1;
    if (!(score >= 0 && score <= 100)) return std::nullopt;
    return static_cast<int>(std::lround(score));
}

std::string characteristicRefusal(std::string_view name, double value) {
    // Far beyond any sounding: MUF(3000)F2 under 100 MHz, foF2 under 30, M(3000)F2 under 10.
    const double highest = name == "mufd" ? 100 : name == "fof2" ? 30 : 10;
    if (!std::isfinite(value) || value < 0 || value > highest) {
        // A foF2 of 45.5 gives "fof2 45.500000 is not a value ... (0 to 30)"; the cut to 12
        // characters keeps huge numbers short.
        return std::string(name) + " " + std::to_string(value).substr(0, 12) +
               " is not a value the ionosphere gives (0 to " +
               std::to_string(static_cast<int>(highest)) + ")";
    }
    return "";
}

}  // namespace tarvel::solar
