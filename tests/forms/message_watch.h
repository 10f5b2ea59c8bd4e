// A headless console for the form tests that keeps the message block as it
// stood when the message tone sounded.
#pragma once

#include <string>
#include <vector>

#include "forms/validation.h"
#include "frontends/headless/headless.h"

namespace tarvel::formtest {

// Headless front end that keeps the message block as shown when the message
// tone sounds (the message is gone again when the next key is read).
class MessageWatch : public HeadlessFrontEnd {
  public:
    const Console* con = nullptr;
    std::vector<std::string> messages;  // row 22 at each message tone
    std::vector<std::string> blocks;    // rows 21 to 23, joined
    std::vector<std::uint8_t> attrs;    // attribute of row 22, column 1

    void tone(double hertz, double ticks) override {
        if (con != nullptr && hertz == 800 && ticks == 10) {
            messages.push_back(rowText(*con, 22));
            blocks.push_back(rowText(*con, 21) + rowText(*con, 22) + rowText(*con, 23));
            attrs.push_back(static_cast<std::uint8_t>(attrAt(*con, 22, 1)));
        }
        HeadlessFrontEnd::tone(hertz, ticks);
    }
};

inline std::string centred(const std::string& message) {
    std::string text = message;
    if (text.size() % 2 != 0) text += ' ';
    return std::string(40 - text.size() / 2, ' ') + text + std::string(39 - text.size() / 2, ' ') +
           ' ';
}

struct Fixture {
    MessageWatch fe;
    Console con{fe};
    Settings settings;
    Fixture() {
        fe.con = &con;
        settings.messageSeconds = 2;
        textMode(con);
    }
};

}  // namespace tarvel::formtest
