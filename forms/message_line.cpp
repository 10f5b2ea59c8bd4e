// The message line: an error shown bright white on red, centred in a block of
// three rows above the footer, with a tone, for the user's message time (or,
// held, until cleared).
#include <string>

#include "forms/validation.h"

namespace tarvel {
namespace {

constexpr int kFirstRow = 21;
constexpr int kMessageRow = 22;
constexpr int kLastRow = 23;
constexpr int kBlockWidth = 79;
constexpr int kLongestMessage = 78;

void blankRow(Console& con, int row) {
    locate(con, row, 1);
    printText(con, std::string(kBlockWidth, ' '), false);
}

}  // namespace

void holdMessage(Console& con, std::string_view message) {
    std::string text(message.substr(0, kLongestMessage));  // longer ones are cut
    if (text.size() % 2 != 0) text += ' ';
    const auto half = text.size() / 2;

    setColours(con, 15, 4);
    blankRow(con, kFirstRow);
    locate(con, kMessageRow, 1);
    printText(con, std::string(40 - half, ' ') + text + std::string(39 - half, ' '), false);
    blankRow(con, kLastRow);
    tone(con, 800, 10);
}

void clearMessage(Console& con) {
    setColours(con, 15, 0);
    for (int row = kFirstRow; row <= kLastRow; ++row) blankRow(con, row);
}

void showMessage(Console& con, const Settings& settings, std::string_view message) {
    holdMessage(con, message);
    waitSeconds(con, static_cast<double>(settings.messageSeconds));
    clearMessage(con);
}

}  // namespace tarvel
