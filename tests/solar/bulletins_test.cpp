// The four bulletin readers on fixtures in their published layout, and the
// texts each must refuse.
#include "solar/bulletins.h"

#include <gtest/gtest.h>

#include <string>

#include "solar/solar_cache.h"
#include "tests/solar/fixture_text.h"
#include "tests/support/temp_dir.h"

namespace tarvel::solar {
namespace {

// The fixture's rows run without a gap from 7 December to 5 January, 25 + 5 = 30 days, so the
// index of a day is its distance from the first: days[18] is 7 + 18 = 25 December. The last row is
// the day before the issue date.
TEST(SolarBulletins, DailyIndicesGiveEachDaysFluxAndTheIssueTime) {
    Reading<DailyIndices> r = readDailyIndices(fixture("daily-solar-indices.txt"));
    // ASSERT stops the test here, since the next line dereferences the bulletin; the refusal is
    // printed to tell why there is none.
    ASSERT_TRUE(r.bulletin) << r.refusal;
    const DailyIndices& d = *r.bulletin;
    EXPECT_EQ(isoTime(d.issued), "2025-01-06T08:25Z");
    ASSERT_EQ(d.days.size(), 30u);
    EXPECT_EQ(isoDate(d.days.front().date), "2024-12-07");
    EXPECT_EQ(d.days.front().flux, 165);
    EXPECT_EQ(isoDate(d.days[18].date), "2024-12-25");
    // A day without a flux keeps its place in the list, so the count stays 30 and later indices
    // don't shift.
    EXPECT_FALSE(d.days[18].flux);  // the -1 row
    EXPECT_EQ(isoDate(d.days.back().date), "2025-01-05");
    EXPECT_EQ(d.days.back().flux, 182);
    // -999 marks a missing flux too.
    Reading<DailyIndices> other = readDailyIndices(
        edited(fixture("daily-solar-indices.txt"), "2025 01 05  182", "2025 01 05 -999"));
    ASSERT_TRUE(other.bulletin) << other.refusal;
    EXPECT_FALSE(other.bulletin->days.back().flux);
}

// Covers 27 consecutive days, the issue date included: 6 January + 26 days = 1 February.
TEST(SolarBulletins, OutlookGivesEachDaysFluxAIndexAndKp) {
    Reading<Outlook> r = readOutlook(fixture("27-day-outlook.txt"));
    ASSERT_TRUE(r.bulletin) << r.refusal;
    EXPECT_EQ(isoTime(r.bulletin->issued), "2025-01-06T02:42Z");
    ASSERT_EQ(r.bulletin->days.size(), 27u);
    const OutlookDay& first = r.bulletin->days.front();
    EXPECT_EQ(isoDate(first.date), "2025-01-06");
    EXPECT_EQ(first.flux, 172);
    EXPECT_EQ(first.a, 22);
    EXPECT_EQ(first.kp, 5);
    EXPECT_EQ(isoDate(r.bulletin->days.back().date), "2025-02-01");
    EXPECT_EQ(r.bulletin->days.back().flux, 170);
    EXPECT_EQ(outlookFlux(*r.bulletin, {2025, 1, 25}), 200);
    // 2 February is one day past the last row: a date outside the outlook gives no flux, not that
    // of the nearest day.
    EXPECT_FALSE(outlookFlux(*r.bulletin, {2025, 2, 2}));
}

// The bulletin holds an Ap block and a flux block over dates in the same form, so a reader that
// took the wrong block would still find 45 plausible days. The first day's value tells them apart.
// 6 January + 44 days = 19 February.
TEST(SolarBulletins, FortyFiveDayForecastGivesItsFluxBlock) {
    Reading<FortyFiveDayForecast> r = readFortyFiveDayForecast(fixture("45-day-ap-forecast.txt"));
    ASSERT_TRUE(r.bulletin) << r.refusal;
    EXPECT_EQ(isoTime(r.bulletin->issued), "2025-01-05T21:19Z");
    ASSERT_EQ(r.bulletin->days.size(), 45u);
    EXPECT_EQ(isoDate(r.bulletin->days.front().date), "2025-01-06");
    EXPECT_EQ(r.bulletin->days.front().flux, 172);  // not the Ap block's 022
    EXPECT_EQ(isoDate(r.bulletin->days.back().date), "2025-02-19");
    EXPECT_EQ(r.bulletin->days.back().flux, 170);
}

TEST(SolarBulletins, AlertMessageGivesFluxAIndexAndTheLatestK) {
    Reading<AlertMessage> r = readAlertMessage(fixture("wwv.txt"));
    ASSERT_TRUE(r.bulletin) << r.refusal;
    const AlertMessage& a = *r.bulletin;
    EXPECT_EQ(isoTime(a.issued), "2025-01-06T06:05Z");
    EXPECT_EQ(isoDate(a.indicesDate), "2025-01-05");
    EXPECT_EQ(a.flux, 182);
    EXPECT_EQ(a.a, 14);
    // K keeps its decimals here, while the outlook's Kp is compared as a whole number.
    EXPECT_DOUBLE_EQ(a.k, 2.33);
    EXPECT_EQ(isoTime(a.kTime), "2025-01-06T06:00Z");
    // Issued on 1 January, the indices of 31 December are of the year before.
    std::string newYear = edited(edited(fixture("wwv.txt"), "2025 Jan 06 0605", "2025 Jan 01 0605"),
                                 "05 January", "31 December");
    // The K index line names its own day, so it has to move with the issue line; otherwise it
    // would still say 6 January, five days after the new issue date. Its day then falls on the
    // issue date and keeps the year 2025, while 31 December goes back to 2024.
    newYear = edited(newYear, "on 06 January", "on 01 January");
    Reading<AlertMessage> y = readAlertMessage(newYear);
    ASSERT_TRUE(y.bulletin) << y.refusal;
    EXPECT_EQ(isoDate(y.bulletin->indicesDate), "2024-12-31");
    EXPECT_EQ(isoDate(y.bulletin->kTime.date), "2025-01-01");
}

// Each reader refuses what is not its kind, with the reason.
TEST(SolarBulletins, TextsThatAreNotTheBulletinAreRefusedWithTheReason) {
    // Nearly all the refused texts are one of these with a single change, so the refusal can be
    // laid to that change. edited() fails the test when the words to replace are not in the
    // fixture, so a changed fixture can't leave a case unedited without notice.
    const std::string daily = fixture("daily-solar-indices.txt");
    const std::string outlook = fixture("27-day-outlook.txt");
    const std::string forecast = fixture("45-day-ap-forecast.txt");
    const std::string alert = fixture("wwv.txt");
    // The reason is only a part of the refusal expected, enough to show which check refused the
    // text.
    struct Case {
        Product product;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {Product::DailyIndices, "<!DOCTYPE html>\n<html><body>Not Found</body></html>\n", "HTML"},
        {Product::Outlook, "\n  <html>\n<head><title>500</title></head></html>\n", "HTML"},
        {Product::DailyIndices, daily.substr(0, daily.size() - 20), "cut short"},
        {Product::Alert, alert.substr(0, alert.size() - 1), "cut short"},
        {Product::Outlook, std::string(kLargestBulletin + 1, '#') + "\n", "over 1 MB"},
        {Product::FortyFiveDay, "", "empty"},
        {Product::Alert, outlook, "not a \"Geophysical Alert Message\" bulletin"},
        {Product::DailyIndices, edited(daily, "2024 12 10", "2024 02 30"), "line 17: no such date"},
        {Product::DailyIndices, edited(daily, "2024 12 10  175", "2024 12 10 1075"),
         "a flux of 1075"},
        {Product::DailyIndices, edited(daily, "2024 12 10  175", "2024 12 10    0"), "a flux of 0"},
        {Product::DailyIndices, edited(daily, "2024 12 10", "2024 12 08"), "out of order"},
        {Product::DailyIndices, edited(daily, "2025 01 05", "2025 01 07"), "after the issue date"},
        {Product::DailyIndices,
         edited(daily, ":Issued: 0825 UT 06 Jan 2025", ":Issued: 2525 UT 06 Jan 2025"), ":Issued:"},
        {Product::Outlook, edited(outlook, ":Issued:", ":Released:"), "no :Issued: line"},
        {Product::Outlook, edited(outlook, "2025 Jan 10", "2025 Jan 11"), "not the day after"},
        {Product::Outlook,
         edited(outlook, "2025 Jan 06     172          22          5",
                "2025 Jan 06     172          22         12"),
         "Kp index of 12"},
        {Product::Outlook,
         edited(outlook, "2025 Jan 08     165           8          3",
                "2025 Jan 08     165           8"),
         "line 14: not a day's row"},
        {Product::FortyFiveDay,
         edited(forecast, "FORECASTER:  TROST / HOUSSEAL\n99999\nNNNN\n", ""), "no end"},
        {Product::FortyFiveDay, edited(forecast, "45-DAY F10.7 CM FLUX FORECAST", "45-DAY FLUX"),
         "no F10.7 block"},
        {Product::FortyFiveDay, edited(forecast, "06Jan25 172", "32Jan25 172"),
         "no such date as 32Jan25"},
        {Product::Alert, edited(alert, "K-index at 0600 UTC", "K-index at 0675 UTC"),
         "no real time"},
        {Product::Alert, edited(alert, "was 2.33.", "was 11."), "no K index from 0 to 9"},
        {Product::Alert, edited(alert, "Solar flux 182", "Solar flux 0"), "a flux of 0"},
        {Product::Alert, edited(alert, "Solar flux", "Flux"), "no \"Solar flux\" line"},
        {Product::Alert, edited(alert, "2.33.", std::string("2.33\0.", 6)), "not text"},
    };
    for (const Case& c : cases) {
        // An accepted text gives an empty string, in which no reason is found, so a bad text that
        // gets through fails the check below.
        std::string refusal = checkProduct(c.product, c.text);
        EXPECT_NE(refusal.find(c.reason), std::string::npos)
            << productFileName(c.product) << ": \"" << refusal << "\" lacks \"" << c.reason << "\"";
    }
    // The counterpart of the refusals: each fixture passes unedited, and its product is recognised
    // from the text alone. The fixtures carry the names that productFileName gives, so a new
    // product in kProducts needs a fixture of that name.
    for (Product p : kProducts) {
        EXPECT_EQ(checkProduct(p, fixture(productFileName(p))), "") << productFileName(p);
        EXPECT_EQ(productOfText(fixture(productFileName(p))), p);
    }
}

TEST(SolarCacheFolder, LoadsWhatItHoldsAndNamesWhatDoesNotRead) {
    TempDir dir;
    EXPECT_TRUE(
        storeProduct(dir / "solar", Product::DailyIndices, fixture("daily-solar-indices.txt")));
    EXPECT_TRUE(storeProduct(dir / "solar", Product::Alert, fixture("wwv.txt")));
    // Written straight into the folder, so loading meets a file that is present but is no
    // bulletin.
    dir.write("solar/27-day-outlook.txt", "<html></html>\n");
    SolarCache cache = loadCache(dir / "solar");
    ASSERT_TRUE(cache.daily);
    ASSERT_TRUE(cache.alert);
    EXPECT_FALSE(cache.outlook);
    EXPECT_FALSE(cache.fortyFiveDay);
    // Only the HTML page counts as a problem; the 45-day forecast, which was never stored, is
    // absent without one.
    ASSERT_EQ(cache.problems.size(), 1u);
    EXPECT_EQ(cache.problems[0], "27-day-outlook.txt: an HTML page, not the bulletin");
    auto latest = latestObservedFlux(cache);
    ASSERT_TRUE(latest);
    EXPECT_EQ(isoDate(latest->date), "2025-01-05");
    EXPECT_EQ(latest->flux, 182);
    // Both bulletins give 182 for 5 January, so the source shows who wins when the dates are
    // equal: the daily indices.
    EXPECT_EQ(latest->source, Product::DailyIndices);
    // An alert message of a later day gives the newer flux.
    cache.alert->indicesDate = {2025, 1, 6};
    cache.alert->flux = 190;
    latest = latestObservedFlux(cache);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->flux, 190);
    EXPECT_EQ(latest->source, Product::Alert);
}

// Changes the environment of the whole test process, so the old values are put back at the end.
// The checks are EXPECT, not ASSERT, so that a failure still reaches that part.
TEST(SolarCacheFolder, FollowsXdgCacheHomeElseHome) {
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the text getenv points to. Afterwards
    // the two pointers serve only to tell whether a variable was set.
    std::string savedCache = oldCache ? oldCache : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_CACHE_HOME", "/var/tmp/c", 1);
    setenv("HOME", "/home/ann", 1);
    EXPECT_EQ(defaultCacheFolder(), std::filesystem::path("/var/tmp/c/tarvel2/solar"));
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(defaultCacheFolder(), std::filesystem::path("/home/ann/.cache/tarvel2/solar"));
    // Needs no else branch, as the variable is already unset by now; HOME still holds the test's
    // value and needs one.
    if (oldCache) setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(SolarDates, DaysBetweenAndIsoDates) {
    // 31 days of January, 28 of February and 1 more make 60. The next line runs backwards over a
    // leap day's year, hence the sign.
    EXPECT_EQ(daysBetween({2024, 12, 31}, {2025, 3, 1}), 60);
    EXPECT_EQ(daysBetween({2025, 3, 1}, {2024, 2, 29}), -366);
    EXPECT_EQ(isoDate(addDays({2024, 2, 28}, 1)), "2024-02-29");
    // The parentheses keep the macro from taking the commas inside the braces as separators of its
    // arguments.
    EXPECT_EQ(dateOfIso("2025-01-06"), (Date{2025, 1, 6}));
    // 2025 is no leap year, so the form is right but the day doesn't exist; the next text names a
    // real day but lacks the month's leading zero.
    EXPECT_FALSE(dateOfIso("2025-02-29"));
    EXPECT_FALSE(dateOfIso("2025-1-06"));
}

}  // namespace
}  // namespace tarvel::solar
