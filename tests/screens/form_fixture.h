// A fixture for the map and movie forms: a temporary directory with blank world
// pictures, settings with known values, and a headless front end that also
// records the message line at each message tone and counts the keyboard polls
// of each run (from the F10 or F6 that started it to the beep that ends it).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/file_set.h"
#include "frontends/headless/headless.h"
#include "render/band_sprites.h"
#include "render/map_generator.h"
#include "render/screen_image.h"
#include "screens/program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_settings.h"

namespace tarvel {

class FormFrontEnd : public HeadlessFrontEnd {
  public:
    std::vector<std::string> messages;  // row 22 without its blanks, at each message
    std::vector<int> runPolls;          // keyboard polls between F10/F6 and the beep
    int escAtRunPoll = 0;               // > 0: Esc arrives at this poll of the next run
    std::function<void(const std::string&)> onMessage;  // runs as each message is shown
    std::function<void()> onSleep;                      // runs after each sleep
    int reads() const { return reads_; }

    void present(const Console& con, bool force) override {
        shown_ = &con;
        HeadlessFrontEnd::present(con, force);
    }
    std::optional<KeyEvent> readKey() override {
        ++reads_;
        if (escAtRunPoll > 0 && readsAtStart_ > 0 && reads_ - readsAtStart_ == escAtRunPoll) {
            escAtRunPoll = 0;
            return key::Esc;
        }
        auto k = HeadlessFrontEnd::readKey();
        if (k && (*k == key::F10 || *k == key::F6)) readsAtStart_ = reads_;
        return k;
    }
    void sleep(const Console& con, double seconds) override {
        HeadlessFrontEnd::sleep(con, seconds);
        if (onSleep) onSleep();
    }
    void tone(double hertz, double ticks) override {
        if (hertz == 800 && ticks == 10 && shown_ != nullptr) {
            std::string row = rowText(*shown_, 22);
            std::size_t first = row.find_first_not_of(' ');
            std::size_t last = row.find_last_not_of(' ');
            messages.push_back(first == std::string::npos ? ""
                                                          : row.substr(first, last - first + 1));
            if (onMessage) onMessage(messages.back());
        }
        if (hertz == kBeepHertz && ticks == kBeepTicks && readsAtStart_ > 0) {
            runPolls.push_back(reads_ - readsAtStart_);
            readsAtStart_ = 0;
        }
        HeadlessFrontEnd::tone(hertz, ticks);
    }

  private:
    const Console* shown_ = nullptr;
    int reads_ = 0;
    int readsAtStart_ = 0;
};

// The generator polls the keyboard once per grid row.
inline constexpr int kPollsPerFrame = 19;
// Virtual seconds to hold keys back so that a run does not take them.
inline constexpr double kRunSeconds = 1000;

struct FormFixture : ::testing::Test {
    TempDir dir;
    FormFrontEnd fe;
    Console con{fe};
    Program p{con};

    void SetUp() override {
        // The computer's clock in the settings' zone (POSIX: five hours west).
        ::setenv("TZ", "EST5", 1);
        ::tzset();
        p.settings = testSettings({.messageSeconds = 1,
                                   .utcOffset = -5,
                                   .location = "TESTVILLE",
                                   .solarFlux = 150,
                                   .beepWhenDone = "Y"});
        con.softKeyF9 = "@\r";
        Console blank{fe};
        dir.write("WORLD1.PIC", screenImageBytes(blank));
        dir.write("WORLD2.PIC", screenImageBytes(blank));
        p.sprites = buildBandSprites(con, p.settings);
        textMode(con);
        fe.setClock(2026, 7, 15, 13 * 3600 + 45 * 60 + 30);
        p.mapFormDate = "07-15";
        p.mapFormTime = "1345";
    }

    // Runs a screen; the script is expected to leave it with Esc.
    void runScreen(void (*screen)(Program&)) {
        try {
            screen(p);
        } catch (const ScriptEnded&) {
            ADD_FAILURE() << "the screen was still waiting for keys";
        }
        EXPECT_TRUE(fe.scriptDone());
    }

    void tabs(int n) {
        for (int i = 0; i < n; ++i) fe.key(key::Tab);
    }
    // F10 (or F6), keys held back while the run draws, a key for the key wait.
    void makeIt(KeyEvent start = key::F10) { fe.key(start).delay(kRunSeconds).keys(" "); }

    // The files of a directory under the fixture, world pictures left out.
    std::set<std::string> files(const std::string& sub = "") const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / sub)) {
            std::string n = e.path().filename().string();
            if (n != "WORLD1.PIC" && n != "WORLD2.PIC") names.insert(n);
        }
        return names;
    }

    // What the generator does for `run` on a console of its own: the graphics
    // page it leaves and the keyboard polls it makes.
    struct Reference {
        PageBytes page{};
        int polls = 0;
    };
    Reference reference(MapRun run) {
        run.saveName.clear();
        FormFrontEnd quiet;
        Console c{quiet};
        BandSprites sprites = buildBandSprites(c, p.settings);
        int before = quiet.reads();
        generateMaps(c, p.settings, sprites, run);
        return Reference{c.graphics, quiet.reads() - before};
    }
    PageBytes referenceFrame(const MapRun& run) { return reference(run).page; }
};

inline std::string trimmed(const std::string& text) {
    std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

}  // namespace tarvel
