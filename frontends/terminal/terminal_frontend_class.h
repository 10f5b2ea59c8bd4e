// The terminal front end's class, for the files that hold its parts:
// terminal_frontend.cpp (start and end), terminal_input.cpp (the input pump
// and the start-up answers), terminal_output.cpp (drawing),
// terminal_colour_pairs.cpp (the colour-pair caches) and terminal_shell.cpp
// (the command interpreter with job control). The terminal is put back on
// every way out by terminal_restore.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// ncurses wants the wide interface announced before it is included.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>

#include "frontends/common/block_picture.h"
#include "frontends/common/paced_frontend.h"
#include "frontends/terminal/cell_bytes.h"
#include "frontends/terminal/locale_glyphs.h"
#include "frontends/terminal/terminal_colours.h"
#include "frontends/terminal/terminal_pictures.h"
#include "frontends/terminal/terminal_replies.h"
#include "frontends/terminal/terminal_settings.h"

namespace tarvel {

class TerminalFrontEnd final : public PacedFrontEnd {
  public:
    explicit TerminalFrontEnd(const FrontEndOptions& options);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    std::optional<KeyEvent> readKey() override;
    void tone(double hertz, double ticks) override;
    bool runCommandInterpreter() override;

  private:
    static constexpr auto kFrameInterval = std::chrono::milliseconds(33);
    // A picture is many more bytes than a page of text: sent less often.
    static constexpr auto kPictureInterval = std::chrono::milliseconds(125);
    // The library is given whole sequences at once; a lone Esc has already
    // waited in the reply filter.
    static constexpr int kEscapeDelayMs = 5;
    // How long after the start the terminal's answers are awaited at most
    // (the device attributes reply, the last asked for, ends the wait sooner).
    static constexpr int kAnswerWaitMs = 2000;

    // start (terminal_frontend.cpp)
    void setUpTerminal();
    void askTerminal();
    std::int64_t nowMs() const;
    // output (terminal_output.cpp)
    void drawNow(const Console& con) override;
    Clock::duration frameInterval() const override;
    void drawText(const Console& con, int rows, int cols);
    void drawGraphics(const Console& con, int rows, int cols, bool erased);
    void sendPicture(const Console& con, int rows, int cols);
    void removePicture();
    bool picturesShown() const { return pictures_.usable() && shownMode_ > 0; }
    void drawTooSmall(int rows, int cols);
    std::vector<ShownCell> textCells(const Console& con) const;
    void setNarrowCell(cchar_t& cell, char32_t glyph, attr_t attrs, short pair) const;
    GlyphBytes glyphBytes() const;
    void sendTruecolorCells(const std::vector<ShownCell>& cells, int cols, int top, int left);
    void sendIndexedCells(const std::vector<ShownCell>& cells, int cols, int top, int left);
    // colour pairs (terminal_colour_pairs.cpp)
    void setUpColours();
    short pairFor(int pcFg, int pcBg, attr_t& attrs);
    short pairFor(Rgb fg, Rgb bg, attr_t& attrs);
    const ColourBytes& colourBytes(Rgb fg, Rgb bg);
    // input (terminal_input.cpp)
    void takeInput() override;
    void sleepForInput(int milliseconds) override;
    bool pumpInput();
    bool readTerminal();
    void picturesAnswered();
    void coloursAnswered();
    void altModeAnswered();

    SCREEN* screen_ = nullptr;
    ColourScheme scheme_ = ColourScheme::None;
    int colours_ = 0;
    int pairLimit_ = 0;
    short nextPair_ = 1;
    std::array<short, 256> pairs_{};  // by PC colours bg * 16 + fg; 0: none yet
    int shownMode_ = -1;
    PictureSupport pictures_;
    bool pictureOnScreen_ = false;
    TerminalEnvironment env_;
    PictureSetting pictureSetting_ = PictureSetting::Auto;
    GlyphSetting glyphSetting_ = GlyphSetting::Auto;
    bool awaitingReplies_ = false;
    bool altModeKnown_ = false;
    std::int64_t lastLook_ = 0;  // when the input was last found empty
    ReplyFilter filter_;
    int keyPipe_[2] = {-1, -1};  // filtered input for the library
    FILE* libraryInput_ = nullptr;
    bool truecolor_ = false;
    bool indexed256_ = false;             // 256 colours the terminal has beyond its entry
    LocaleGlyphs glyphs_;                 // the locale's character set
    std::string lineSetOn_, lineSetOff_;  // choosing and leaving the terminal's line-drawing set
    CellParts cellParts_ = CellParts::Quadrants;
    std::unordered_map<std::uint32_t, short> colourPairs_;  // by terminal fg << 16 | bg
    ColourChoices colourChoices_;
    struct RgbPair {
        Rgb fg, bg;
        short pair;
        attr_t attrs;
    };
    std::optional<RgbPair> lastRgbPair_;
    BlockPageCache blockPage_;
    std::unordered_map<std::uint64_t, ColourBytes> colourBytes_;  // by the cell's colours
    std::vector<ShownCell> cellsShown_;  // sent as 24-bit colours; empty: none on screen
};

}  // namespace tarvel
