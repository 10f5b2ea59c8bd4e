// The companion tools' front end: the pages stay in the Console, keys never come.
#include "tools/companion/batch_frontend.h"

#include <stdexcept>

namespace tarvel::tools {

void BatchFrontEnd::present(const Console&, bool) {}

std::optional<KeyEvent> BatchFrontEnd::readKey() {
    return std::nullopt;
}

bool BatchFrontEnd::waitForKey(const Console&, double seconds) {
    if (seconds < 0) throw std::logic_error("a tool waited for a key, which never comes");
    return false;
}

void BatchFrontEnd::sleep(const Console&, double) {}

LocalTime BatchFrontEnd::now() {
    return at_;
}

void BatchFrontEnd::tone(double, double) {}

bool BatchFrontEnd::runCommandInterpreter() {
    return false;
}

}  // namespace tarvel::tools
