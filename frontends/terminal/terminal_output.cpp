// The terminal front end's drawing: the text page through the library (or,
// in colours it cannot send, as cells written after its refresh), the
// graphics page as a picture or as block cells, and the notice of a terminal
// too small.
#include <algorithm>
#include <string>

#include "console/cp437.h"
#include "frontends/terminal/terminal_check.h"
#include "frontends/terminal/terminal_frontend_class.h"
#include "frontends/terminal/terminal_restore.h"

namespace tarvel {

TerminalFrontEnd::Clock::duration TerminalFrontEnd::frameInterval() const {
    if (picturesShown()) return kPictureInterval;
    return kFrameInterval;
}

// A character of the page for the terminal library, in the locale's character
// set.
void TerminalFrontEnd::setNarrowCell(cchar_t& cell, char32_t glyph, attr_t attrs,
                                     short pair) const {
    wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
    if (!glyphs_.utf8) {
        const NarrowGlyph& narrow = narrowGlyph(glyphs_, glyph);
        text[0] = static_cast<wchar_t>(narrow.wide);
        if (narrow.lineDrawing) attrs |= A_ALTCHARSET;
    }
    setcchar(&cell, text, attrs, pair, nullptr);
}

// How characters are written past the library: as UTF-8, or in the locale's
// character set with lines and corners from the terminal's line-drawing set.
GlyphBytes TerminalFrontEnd::glyphBytes() const {
    if (glyphs_.utf8) return {};
    return [this](std::string& out, char32_t glyph) {
        const NarrowGlyph& narrow = narrowGlyph(glyphs_, glyph);
        if (!narrow.lineDrawing) {
            out += narrow.bytes;
            return;
        }
        // The library's table: the terminal's character, or a plain one where
        // the terminal has none.
        chtype shown = acs_map[static_cast<unsigned char>(narrow.wide)];
        char ch = static_cast<char>(shown & A_CHARTEXT);
        if (ch == 0) ch = '+';
        if (!(shown & A_ALTCHARSET)) {
            out += ch;
            return;
        }
        out += lineSetOn_;
        out += ch;
        out += lineSetOff_;
    };
}

void TerminalFrontEnd::drawTooSmall(int rows, int cols) {
    erase();
    const std::string lines[] = {
        "The terminal is too small.",
        "Please make it at least 80 x 25 characters.",
        "It is " + std::to_string(cols) + " x " + std::to_string(rows) + " now.",
    };
    int top = std::max(0, rows / 2 - 1);
    for (int i = 0; i < 3 && top + i < rows; ++i) {
        int x = std::max(0, (cols - static_cast<int>(lines[i].size())) / 2);
        mvaddnstr(top + i, x, lines[i].c_str(), std::max(0, cols - x));
    }
}

// The text page's cells in its own colours.
std::vector<ShownCell> TerminalFrontEnd::textCells(const Console& con) const {
    std::vector<ShownCell> cells(static_cast<std::size_t>(kTextRows * kTextCols));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = con.text.cells[i];
        char32_t glyph = cp437ToUnicode(cell.ch);
        if (glyph == U'\u00A0') glyph = U' ';
        cells[i] = {glyph, pcColourRgb(attrForeground(cell.attr)),
                    pcColourRgb(attrBackground(cell.attr))};
    }
    return cells;
}

void TerminalFrontEnd::drawText(const Console& con, int rows, int cols) {
    int top = (rows - kTextRows) / 2, left = (cols - kTextCols) / 2;
    if ((truecolor_ && scheme_ != ColourScheme::Direct) || indexed256_) {
        // Colours the library cannot send: the cells go out after its
        // refresh, over the blanks it keeps there.
        std::vector<ShownCell> cells = textCells(con);
        refresh();
        if (truecolor_)
            sendTruecolorCells(cells, kTextCols, top, left);
        else
            sendIndexedCells(cells, kTextCols, top, left);
        return;
    }
    cchar_t line[kTextCols];
    for (int r = 0; r < kTextRows; ++r) {
        for (int c = 0; c < kTextCols; ++c) {
            const Cell& cell = con.text.cells[r * kTextCols + c];
            attr_t attrs = A_NORMAL;
            short pair = pairFor(attrForeground(cell.attr), attrBackground(cell.attr), attrs);
            char32_t glyph = cp437ToUnicode(cell.ch);
            if (glyph == U'\u00A0') glyph = U' ';
            setNarrowCell(line[c], glyph, attrs, pair);
        }
        mvadd_wchnstr(top + r, left, line, kTextCols);
    }
}

// `erased`: the library's copy of the screen was cleared, so every cell goes
// to it again; otherwise an unchanged page is already there.
void TerminalFrontEnd::drawGraphics(const Console& con, int rows, int cols, bool erased) {
    CellArea area = pictureArea(cols, rows);
    int top = (rows - area.rows) / 2, left = (cols - area.cols) / 2;
    bool changed = false;
    const std::vector<ShownCell>& cells = cachedCells(
        blockPage_, con.graphics, con.mode, con.mapBackground, con.mapPalette, area.cols, area.rows,
        cellParts_, truecolor_ ? CellColours::Any : CellColours::PageColours, changed);
    if (!changed && !erased) return;
    if (truecolor_) {
        // The library keeps blanks there; the cells go out after its refresh.
        refresh();
        sendTruecolorCells(cells, area.cols, top, left);
        return;
    }
    if (scheme_ == ColourScheme::Xterm256 || scheme_ == ColourScheme::Ansi16 ||
        scheme_ == ColourScheme::Ansi8) {
        // So many colour changes cost the library more than the cells: they
        // go out after its refresh too, in the terminal's own sequences.
        refresh();
        sendIndexedCells(cells, area.cols, top, left);
        return;
    }
    std::vector<cchar_t> line(static_cast<std::size_t>(area.cols));
    for (int r = 0; r < area.rows; ++r) {
        for (int c = 0; c < area.cols; ++c) {
            const ShownCell& b = cells[static_cast<std::size_t>(r) * area.cols + c];
            attr_t attrs = A_NORMAL;
            short pair = pairFor(b.fg, b.bg, attrs);
            setNarrowCell(line[c], b.glyph, attrs, pair);
        }
        mvadd_wchnstr(top + r, left, line.data(), area.cols);
    }
}

void TerminalFrontEnd::drawNow(const Console& con) {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    bool tooSmall = rows < kTextRows || cols < kTextCols;
    int mode = tooSmall ? -1 : con.mode;
    bool picture = pictures_.usable() && mode > 0;
    const bool erased = dirty_ || mode != shownMode_;
    if (erased) {
        // A picture is the terminal's, not the library's: take it away and
        // have every cell sent again.
        if (pictureOnScreen_ || !cellsShown_.empty()) {
            removePicture();
            cellsShown_.clear();
            clearok(curscr, TRUE);
        }
        erase();
        if (dirty_) clearok(curscr, TRUE);
    }
    if (tooSmall)
        drawTooSmall(rows, cols);
    else if (con.mode == 0)
        drawText(con, rows, cols);
    else if (!picture)
        drawGraphics(con, rows, cols, erased);
    shownMode_ = mode;
    refresh();
    if (picture) sendPicture(con, rows, cols);
    drawn(con);
}

// The page as a picture over the blank cells the library keeps there; the
// cursor is saved and restored around it so the library's idea of it holds.
void TerminalFrontEnd::sendPicture(const Console& con, int rows, int cols) {
    PicturePlacement place = placePicture(cols, rows, pictures_.cellWidth, pictures_.cellHeight,
                                          pictures_.maxWidth, pictures_.maxHeight);
    if (place.width <= 0 || place.height <= 0) return;
    Picture pic = pagePicture(con.graphics, con.mode, con.mapBackground, con.mapPalette,
                              place.width, place.height);
    std::string bytes =
        "\x1b"
        "7\x1b[" +
        std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
    bytes += pictures_.kitty ? encodeKitty(pic, kPictureId) : encodeSixel(pic);
    bytes +=
        "\x1b"
        "8";
    writeAll(bytes);
    pictureOnScreen_ = true;
}

// Cells in the terminal's indexed colours, only those changed since the last
// time; the cursor and colours are saved and restored around them.
void TerminalFrontEnd::sendIndexedCells(const std::vector<ShownCell>& cells, int cols, int top,
                                        int left) {
    // From plain attributes, whatever the library left.
    const char* plain = stringCapability("sgr0");
    const std::string reset = plain ? plain : "\033[0m";
    std::string bytes = cellsWithColours(
        cells, cellsShown_, cols, top, left,
        [this](Rgb fg, Rgb bg) -> const ColourBytes& { return colourBytes(fg, bg); }, reset,
        glyphBytes());
    cellsShown_ = cells;
    if (bytes.empty()) return;
    writeAll("\0337" + reset + bytes + "\033[0m\0338");  // ESC 7 ... ESC 8
}

// Cells in 24-bit colour, only those changed since the last time; the cursor
// and colours are saved and restored around them.
void TerminalFrontEnd::sendTruecolorCells(const std::vector<ShownCell>& cells, int cols, int top,
                                          int left) {
    std::string bytes = truecolorCells(cells, cellsShown_, cols, top, left, glyphBytes());
    cellsShown_ = cells;
    if (bytes.empty()) return;
    writeAll("\0337" + bytes + "\033[0m\0338");  // ESC 7 ... ESC 8
}

void TerminalFrontEnd::removePicture() {
    if (!pictureOnScreen_) return;
    if (pictures_.kitty) writeAll(kittyDelete(kPictureId));
    pictureOnScreen_ = false;
}

}  // namespace tarvel
