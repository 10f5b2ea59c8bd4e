// The front end the companion tools draw through: no screen, no keyboard, no
// sound. A tool draws on a Console and reads the pages from it afterwards;
// nothing is shown, no key is ever waiting and no time passes for a pause.
// (The headless front end, with its scripted keys and virtual clock, is the
// tests'.)
#pragma once

#include <optional>

#include "console/frontend.h"

namespace tarvel::tools {

class BatchFrontEnd final : public FrontEnd {
  public:
    // `at` is what now() gives: a tool's time is the one it was given (--now)
    // or read itself, never the front end's.
    explicit BatchFrontEnd(const LocalTime& at = {}) : at_(at) {}

    void present(const Console& con, bool force) override;
    std::optional<KeyEvent> readKey() override;
    // No key can come: a wait with a limit ends at once (false); a wait
    // without one would never end and throws std::logic_error.
    bool waitForKey(const Console& con, double seconds) override;
    void sleep(const Console& con, double seconds) override;
    LocalTime now() override;
    void tone(double hertz, double ticks) override;
    // There is no one to type into it: it cannot start.
    bool runCommandInterpreter() override;

  private:
    LocalTime at_;
};

}  // namespace tarvel::tools
