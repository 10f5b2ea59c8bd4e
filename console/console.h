// The PC console: an 80 x 25 colour text page and the colour graphics page
// (16384 bytes in the adapter's layout), the keyboard, clock and speaker.
// Everything the screens draw goes through these functions; a FrontEnd shows
// the pages and supplies keys, time and sound.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/frontend.h"
#include "console/keys.h"

namespace tarvel {

inline constexpr int kTextRows = 25;
inline constexpr int kTextCols = 80;
inline constexpr std::size_t kPageBytes = 16384;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
};
constexpr int attrForeground(std::uint8_t attr) {
    return attr & 0x0F;
}
constexpr int attrBackground(std::uint8_t attr) {
    return attr >> 4;
}
constexpr std::uint8_t makeAttr(int fg, int bg) {
    return static_cast<std::uint8_t>(((bg & 0x0F) << 4) | (fg & 0x0F));
}

struct TextPage {
    std::array<Cell, static_cast<std::size_t>(kTextRows) * kTextCols> cells{};
    // 1-based; out of range gives a blank cell.
    Cell at(int row, int col) const {
        if (row < 1 || row > kTextRows || col < 1 || col > kTextCols) return Cell{};
        return cells[(row - 1) * kTextCols + (col - 1)];
    }
};

using PageBytes = std::array<std::uint8_t, kPageBytes>;

// A captured rectangle of the graphics page: rows of packed pixel bytes.
// widthBits is the width in pixels times the bits per pixel of the mode it was
// captured in, so pasting in the other mode keeps the bytes.
struct Image {
    int widthBits = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;  // height rows of (widthBits + 7) / 8 bytes
    bool empty() const { return height == 0 || widthBits == 0; }
};

enum class Combine { Or, Xor };

struct Console {
    explicit Console(FrontEnd& f) : front(&f) {}
    FrontEnd* front;
    int mode = 0;  // 0 text page, 1 = 320 x 200 four colours, 2 = 640 x 200 two colours
    TextPage text;
    PageBytes graphics{};
    int row = 1, col = 1;  // cursor, 1-based, in the grid of the current mode
    int fg = 7, bg = 0;
    int mapBackground = 0, mapPalette = 0;
    std::string softKeyF9;         // text F9 delivers (set at start)
    std::deque<KeyEvent> typed;    // soft-key characters still to deliver
    std::uint64_t generation = 0;  // counts changes to what is shown
};

// ---- text page -------------------------------------------------------------
void textMode(Console& con);     // text page shown, cleared, cursor 1,1
void clearScreen(Console& con);  // blanks the page (graphics: the picture)
void setColours(Console& con, int fg, int bg);
void locate(Console& con, int row, int col);
void printText(Console& con, std::string_view text, bool lineEnd);
enum class After { LineEnd, Nothing, NextZone };
void printNumber(Console& con, double value, After then);
// Masked output; `values` are used by the mask's fields in turn. Numbers and
// texts may be mixed: a text value goes to a "\ \" field.
struct MaskValue {
    double number = 0;
    std::string text;
    bool isText = false;
    MaskValue(double n) : number(n) {}  // NOLINT: implicit on purpose
    MaskValue(std::string t) : text(std::move(t)), isText(true) {}
    MaskValue(const char* t) : text(t), isText(true) {}
};
void printMasked(Console& con, std::string_view mask, const std::vector<MaskValue>& values,
                 bool lineEnd);
int charAt(const Console& con, int row, int col);
int attrAt(const Console& con, int row, int col);
// Writes the prompt and "? ", reads an echoed line up to Enter; repeats with
// "Redo from start" until the line is a number.
double inputNumber(Console& con, std::string_view prompt);

// ---- graphics page ---------------------------------------------------------
// Byte offset of scan line y (0-199): 80 bytes a line, even lines in the first
// 8192-byte bank, odd lines in the second.
constexpr std::size_t scanLineStart(int y) {
    return static_cast<std::size_t>(y % 2) * (kPageBytes / 2) +
           static_cast<std::size_t>(y / 2) * 80;
}
void graphicsMode(Console& con, int mode);  // 1 or 2; page cleared
void setMapColours(Console& con, int background, int palette);
int pixelAt(const Console& con, int x, int y);  // 0 outside the page
void setPixel(Console& con, int x, int y, int value);
void fillBox(Console& con, int x1, int y1, int x2, int y2, int colour);
void outlineBox(Console& con, int x1, int y1, int x2, int y2, int colour);
void tileFill(Console& con, int x, int y, const std::vector<std::uint8_t>& tile,
              int boundaryColour);
Image captureImage(const Console& con, int x1, int y1, int x2, int y2);
void pasteImage(Console& con, int x, int y, const Image& image, Combine combine);
int graphicsColumns(const Console& con);  // 40 in mode 1, 80 in mode 2

// ---- keyboard, clock, sound ------------------------------------------------
std::optional<KeyEvent> pollKey(Console& con);  // none when no key; never waits
KeyEvent nextKey(Console& con);                 // waits (idle) for the next key
// Idles until a key is waiting (not taken) or `seconds` pass (negative: no limit).
bool waitForKeyOrTime(Console& con, double seconds);
void sleepSeconds(Console& con, double seconds);  // idles; keys stay waiting
double secondsSinceMidnight(Console& con);
std::string dateText(Console& con);  // "mm-dd-yyyy"
std::string timeText(Console& con);  // "hh:mm:ss"
std::string dateText(const LocalTime& t);
std::string timeText(const LocalTime& t);
void beep(Console& con);
void tone(Console& con, double hertz, double ticks);
void present(Console& con);  // lets the front end show the pages now

// Marks the pages changed (functions above do it themselves).
inline void touch(Console& con) {
    ++con.generation;
}

}  // namespace tarvel

namespace tarvel {
// Length of the short tone `beep` sounds, in ticks of 1/18.2 second.
inline constexpr double kBeepHertz = 800;
inline constexpr double kBeepTicks = 4.5;
// BASIC-style conversion of a stored number to a whole number: nearest, halves to even.
int wholeNumber(double value);
}  // namespace tarvel
