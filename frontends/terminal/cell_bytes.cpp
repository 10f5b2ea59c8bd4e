/*
 * Turns a grid of cells into one string of terminal escape sequences and glyphs, leaving out cells
 * that have not changed. changedCells walks the grid and places the cursor, and calls back for
 * colours just before each glyph it writes. The two public functions differ in that callback: one
 * builds 24-bit sequences, the other takes ready-made ones from the caller. What has been sent is
 * remembered only within a call, so each call sets its colours afresh.
 */
#include "frontends/terminal/cell_bytes.h"

#include <optional>

#include "console/cp437.h"

namespace tarvel {

namespace {

// The bytes of the cells that differ from `before`, each run after a cursor
// move; `colours(out, last, cell)` adds what the cell's colours need after
// the cell sent last (none at first).
template <class Colours>
std::string changedCells(const std::vector<ShownCell>& cells, const std::vector<ShownCell>& before,
                         int cols, int top, int left, const GlyphBytes& glyphBytes,
                         Colours colours) {
    std::string out;
    if (cols <= 0) return out;
    // A `before` of another size, such as an empty one, makes every cell count as changed.
    const bool compare = before.size() == cells.size();
    const int rows = static_cast<int>(cells.size()) / cols;
    const ShownCell* last = nullptr;
    for (int r = 0; r < rows; ++r) {
        // Reset for each row, so a run never relies on the terminal wrapping at the right edge.
        bool placed = false;  // the cursor is at this cell
        for (int c = 0; c < cols; ++c) {
            std::size_t i = static_cast<std::size_t>(r) * cols + c;
            if (compare && cells[i] == before[i]) {
                placed = false;
                continue;
            }
            // Terminal positions count from 1: with top 0 and left 0, the cell at r 2, c 5 gets
            // "3;6". Later cells of the run need no move, as each glyph advances the cursor.
            if (!placed)
                out += "\x1b[" + std::to_string(top + r + 1) + ";" + std::to_string(left + c + 1) +
                       "H";
            placed = true;
            colours(out, last, cells[i]);
            last = &cells[i];
            if (glyphBytes)
                glyphBytes(out, cells[i].glyph);
            else
                appendUtf8(out, cells[i].glyph);
        }
    }
    return out;
}

}  // namespace

std::string truecolorCells(const std::vector<ShownCell>& cells,
                           const std::vector<ShownCell>& before, int cols, int top, int left,
                           const GlyphBytes& glyphBytes) {
    auto colour = [](std::string& out, int layer, Rgb c) {
        out += "\x1b[" + std::to_string(layer) + ";2;" + std::to_string(c.r) + ";" +
               std::to_string(c.g) + ";" + std::to_string(c.b) + "m";
    };
    // A blank shows only its background and a full block only its foreground.
    std::optional<Rgb> sentFg, sentBg;
    return changedCells(cells, before, cols, top, left, glyphBytes,
                        [&](std::string& out, const ShownCell*, const ShownCell& cell) {
                            // An empty optional differs from any colour, so the first visible
                            // glyph sends its own. A blank leaves sentFg alone: after a red letter
                            // and a blank with a green foreground, another red letter sends no
                            // foreground.
                            if (cell.glyph != U' ' && sentFg != cell.fg) {
                                colour(out, 38, cell.fg);
                                sentFg = cell.fg;
                            }
                            if (cell.glyph != U'█' && sentBg != cell.bg) {
                                colour(out, 48, cell.bg);
                                sentBg = cell.bg;
                            }
                        });
}

std::string cellsWithColours(const std::vector<ShownCell>& cells,
                             const std::vector<ShownCell>& before, int cols, int top, int left,
                             const std::function<const ColourBytes&(Rgb fg, Rgb bg)>& colours,
                             const std::string& reset, const GlyphBytes& glyphBytes) {
    // A blank shows only its background and a full block only its foreground.
    const std::string *sentFg = nullptr, *sentBg = nullptr;
    std::string sentAttributes;
    const ColourBytes* lastBytes = nullptr;
    return changedCells(cells, before, cols, top, left, glyphBytes,
                        [&](std::string& out, const ShownCell* last, const ShownCell& cell) {
                            // `colours` is asked only when the pair differs from that of the cell
                            // sent last; the first cell has no `last`, so lastBytes is set before
                            // it is read.
                            if (!last || !(cell.fg == last->fg) || !(cell.bg == last->bg))
                                lastBytes = &colours(cell.fg, cell.bg);
                            const ColourBytes& now = *lastBytes;
                            // Attributes go with the foreground, from plain.
                            if (cell.glyph != U' ' && now.attributes != sentAttributes) {
                                if (!sentAttributes.empty()) {
                                    out += reset;
                                    // The reset ends the colours too, so both must count as unsent
                                    // or the next cells would show in the terminal's defaults.
                                    sentFg = sentBg = nullptr;
                                }
                                out += now.attributes;
                                sentAttributes = now.attributes;
                            }
                            // Sequences are compared by their text, so two colours that map to the
                            // same bytes are sent once.
                            if (cell.glyph != U' ' && (!sentFg || now.fg != *sentFg)) {
                                out += now.fg;
                                // Points into what `colours` returned, so those strings must stay
                                // in place and unchanged until the call ends.
                                sentFg = &now.fg;
                            }
                            if (cell.glyph != U'█' && (!sentBg || now.bg != *sentBg)) {
                                out += now.bg;
                                sentBg = &now.bg;
                            }
                        });
}

}  // namespace tarvel
