// The headless front end for tests: scripted keys, a virtual clock (waits
// finish at once), checks run at the moment the program next reads the keyboard,
// and a record of the sounds made.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/frontend.h"

namespace tarvel {

// The script ran out while the program waited for a key: the test is over.
struct ScriptEnded {};

struct ToneRecord {
    double hertz;
    double ticks;
    double at;           // virtual seconds since the start of the day
    std::string screen;  // the text page when it sounded (screenText), e.g. a message
};

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd();

    // Script. Keys become available in order; a delay holds back the next item
    // until that much virtual time has passed after the previous item.
    HeadlessFrontEnd& keys(std::string_view chars);  // ordinary characters
    HeadlessFrontEnd& key(KeyEvent k);
    HeadlessFrontEnd& delay(double seconds);
    // Runs when the program next reads or waits for the keyboard and the items
    // before it are used up.
    HeadlessFrontEnd& check(std::function<void(const Console&)> fn);
    bool scriptDone() const { return items_.empty(); }

    // The virtual clock: date and seconds since midnight of the start.
    void setClock(int year, int month, int day, double secondsSinceMidnight);
    double clockSeconds() const { return clock_; }  // grows past midnight

    std::vector<ToneRecord> tones;
    int beeps() const;
    int commandInterpreterRuns = 0;
    bool commandInterpreterStarts = true;
    std::uint64_t presents = 0;

    void present(const Console& con, bool force) override;
    std::optional<KeyEvent> readKey() override;
    bool waitForKey(const Console& con, double seconds) override;
    void sleep(const Console& con, double seconds) override;
    LocalTime now() override;
    void tone(double hertz, double ticks) override;
    bool runCommandInterpreter() override;

private:
    struct Item {
        std::optional<KeyEvent> key;
        double delay = 0;
        std::function<void(const Console&)> check;
        std::optional<double> readyAt;
    };
    // Runs due checks and settles delays; true when a key is ready.
    bool settle(const Console* con);
    std::deque<Item> items_;
    double clock_ = 0;
    int year_ = 2026, month_ = 7, day_ = 15;
    long idlePollsAfterEnd_ = 0;
    double idleTimeAfterEnd_ = 0;
    const Console* lastConsole_ = nullptr;
};

// Texts of the pages for assertions.
std::string rowText(const Console& con, int row);  // 80 characters, code page 437 bytes
std::string screenText(const Console& con);        // 25 rows joined by '\n'

}  // namespace tarvel
