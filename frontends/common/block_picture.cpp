// Block-character rendering of the graphics page.
#include "frontends/common/block_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "console/cp437.h"
#include "frontends/common/page_text.h"

namespace tarvel {

namespace {

// Start of span i of n equal spans over `length` pixels; each span has at least one.
int spanStart(int i, int n, int length) {
    return static_cast<int>(static_cast<long>(i) * length / n);
}
int spanEnd(int i, int n, int length) {
    int start = spanStart(i, n, length);
    return std::max(start + 1, std::min(length, spanStart(i + 1, n, length)));
}

// Colours are blended in linear light, as light from neighbouring pixels mixes.
struct Linear {
    double r = 0, g = 0, b = 0;
};
double toLinear(std::uint8_t v) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = std::pow(i / 255.0, 2.2);
        return t;
    }();
    return table[v];
}
std::uint8_t fromLinear(double v) {
    constexpr int kSteps = 4096;
    static const std::array<std::uint8_t, kSteps + 1> table = [] {
        std::array<std::uint8_t, kSteps + 1> t{};
        for (int i = 0; i <= kSteps; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                std::lround(255.0 * std::pow(static_cast<double>(i) / kSteps, 1 / 2.2)));
        return t;
    }();
    return table[static_cast<std::size_t>(std::lround(std::clamp(v, 0.0, 1.0) * kSteps))];
}
Linear linear(Rgb c) {
    return {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
}
Rgb rgb(Linear c) {
    return {fromLinear(c.r), fromLinear(c.g), fromLinear(c.b)};
}
// Distances are taken between the colours as shown, which is closer to how
// different they look.
double distance2(Rgb a, Rgb b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

int pageWidth(int mode) {
    return mode == 2 ? 640 : 320;
}

int pagePixel(const PageBytes& page, int mode, int x, int y) {
    if (x < 0 || y < 0 || y >= kPageHeight || x >= pageWidth(mode)) return 0;
    const std::uint8_t* line = page.data() + scanLineStart(y);
    if (mode == 2) return (line[x / 8] >> (7 - x % 8)) & 1;
    return (line[x / 4] >> (6 - 2 * (x % 4))) & 3;
}

char32_t quadrantGlyph(int mask) {
    static constexpr char32_t kGlyphs[16] = {
        U' ', U'▘', U'▝', U'▀', U'▖', U'▌', U'▞', U'▛',
        U'▗', U'▚', U'▐', U'▜', U'▄', U'▙', U'▟', U'█',
    };
    return kGlyphs[mask & 15];
}

char32_t sextantGlyph(int mask) {
    mask &= 63;
    // The sextant block holds every pattern but these four, in order.
    switch (mask) {
        case 0:
            return U' ';
        case 21:
            return U'▌';
        case 42:
            return U'▐';
        case 63:
            return U'█';
        default:
            return static_cast<char32_t>(0x1FB00 + mask - 1 - (mask > 21) - (mask > 42));
    }
}

ShownCell cellForParts(const std::vector<Rgb>& parts, const std::vector<int>& weights,
                       CellParts kind) {
    const int n = std::min(static_cast<int>(std::min(parts.size(), weights.size())), 6);
    if (std::all_of(parts.begin(), parts.end(), [&](Rgb p) { return p == parts[0]; }))
        return {U' ', parts[0], parts[0]};
    std::array<Linear, 6> light;
    for (int i = 0; i < n; ++i) light[i] = linear(parts[i]);
    ShownCell best;
    double bestError = -1;
    // Every split of the parts into glyph and background, each side shown in
    // the average of its parts; the set part holding the upper left is the
    // background, so each split is tried once.
    for (int mask = 0; mask < (1 << n); mask += 2) {
        Linear sum[2];
        int count[2] = {0, 0};
        for (int i = 0; i < n; ++i) {
            int side = (mask >> i) & 1;
            double w = weights[i];
            sum[side].r += light[i].r * w, sum[side].g += light[i].g * w,
                sum[side].b += light[i].b * w;
            count[side] += weights[i];
        }
        Rgb shown[2];
        for (int s = 0; s < 2; ++s)
            if (count[s] > 0)
                shown[s] = rgb({sum[s].r / count[s], sum[s].g / count[s], sum[s].b / count[s]});
        double error = 0;
        for (int i = 0; i < n; ++i)
            error += weights[i] * distance2(parts[i], shown[(mask >> i) & 1]);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            char32_t g = kind == CellParts::Sextants ? sextantGlyph(mask) : quadrantGlyph(mask);
            best = {g, mask ? shown[1] : shown[0], shown[0]};
        }
    }
    return best;
}

namespace {

double distance2(Linear a, Linear b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The cell for parts that each hold one of the page's colours: the two that
// cover most, a part of any other colour going to the nearer of them.
ShownCell cellForPageColours(const std::vector<int>& value, const std::vector<int>& weights,
                             const std::array<Linear, 4>& light, const std::array<Rgb, 4>& shown,
                             CellParts kind) {
    std::array<int, 4> cover{};
    for (std::size_t i = 0; i < value.size(); ++i) cover[value[i]] += weights[i];
    int first = 0;
    for (int v = 1; v < 4; ++v)
        if (cover[v] > cover[first]) first = v;
    int second = -1;
    for (int v = 0; v < 4; ++v)
        if (v != first && cover[v] > 0 && (second < 0 || cover[v] > cover[second])) second = v;
    if (second < 0) return {U' ', shown[first], shown[first]};
    int mask = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        int v = value[i];
        bool takesSecond = v == second || (v != first && distance2(light[v], light[second]) <
                                                             distance2(light[v], light[first]));
        if (takesSecond) mask |= 1 << i;
    }
    int fg = second, bg = first;
    if (mask & 1) {  // the upper left part is always the background
        mask ^= (1 << value.size()) - 1;
        std::swap(fg, bg);
    }
    char32_t glyph = kind == CellParts::Sextants ? sextantGlyph(mask) : quadrantGlyph(mask);
    return {glyph, shown[fg], shown[bg]};
}

// A cell's part colours and weights: at most six parts, none larger than
// half the page (32,000 pixels).
struct PartsKey {
    std::array<std::uint8_t, 18> bytes;
    std::array<std::uint16_t, 6> weights;
    friend bool operator==(const PartsKey&, const PartsKey&) = default;
};
struct PartsKeyHash {
    std::size_t operator()(const PartsKey& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint8_t b : k.bytes) h = (h ^ b) * 1099511628211ull;
        for (std::uint16_t w : k.weights) h = (h ^ w) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

}  // namespace

void renderCellsInto(std::vector<ShownCell>& out, const PageBytes& page, int mode, int background,
                     int palette, int cols, int rows, CellParts kind, CellColours colours) {
    out.clear();
    if (cols <= 0 || rows <= 0) return;
    out.reserve(static_cast<std::size_t>(cols) * rows);
    const int width = pageWidth(mode);
    const int values = mode == 2 ? 2 : 4;
    const int across = kind == CellParts::Whole ? 1 : 2;
    const int down = kind == CellParts::Sextants ? 3 : across;
    std::array<Linear, 4> valueLight{};
    std::array<Rgb, 4> valueRgb{}, valueShown{};  // shown: through linear light and back
    for (int v = 0; v < 4; ++v) {
        valueRgb[v] = kPcColours[graphicsPixelColour(mode, v, background, palette) & 15];
        valueLight[v] = linear(valueRgb[v]);
        valueShown[v] = rgb(valueLight[v]);
    }

    // The page's pixel values, read once.
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(width) * kPageHeight);
    const int bits = mode == 2 ? 1 : 2, perByte = 8 / bits, mask = (1 << bits) - 1;
    for (int y = 0; y < kPageHeight; ++y) {
        const std::uint8_t* from = page.data() + scanLineStart(y);
        std::uint8_t* to = pixel.data() + static_cast<std::size_t>(y) * width;
        for (int byte = 0; byte < 80; ++byte)
            for (int k = 0; k < perByte; ++k)
                *to++ = static_cast<std::uint8_t>((from[byte] >> (8 - bits * (k + 1))) & mask);
    }

    // Each part's pixel span; a part's weight is its pixel count.
    const int partCols = across * cols, partRows = down * rows;
    std::vector<int> columnStart(static_cast<std::size_t>(partCols)),
        columnEnd(static_cast<std::size_t>(partCols));
    for (int sx = 0; sx < partCols; ++sx) {
        columnStart[static_cast<std::size_t>(sx)] = spanStart(sx, partCols, width);
        columnEnd[static_cast<std::size_t>(sx)] = spanEnd(sx, partCols, width);
    }
    // Parts of one pixel each: with the page's colours every part is its
    // pixel's colour (the first value of that colour) and nothing is passed on.
    bool onePixelParts = true;
    for (int sx = 0; sx < partCols; ++sx)
        onePixelParts = onePixelParts && columnEnd[static_cast<std::size_t>(sx)] -
                                                 columnStart[static_cast<std::size_t>(sx)] ==
                                             1;
    for (int sy = 0; sy < partRows; ++sy)
        onePixelParts =
            onePixelParts &&
            spanEnd(sy, partRows, kPageHeight) - spanStart(sy, partRows, kPageHeight) == 1;
    std::array<int, 4> firstOfColour{};
    for (int v = 0; v < 4; ++v) {
        firstOfColour[v] = v;
        for (int u = 0; u < v; ++u)
            if (distance2(valueLight[u], valueLight[v]) == 0.0) {
                firstOfColour[v] = u;
                break;
            }
    }
    // The average colour of every part of part row sy; `single` (when given)
    // gets a one-pixel part's value, -1 for a larger part.
    auto averages = [&](int sy, std::vector<Linear>& to, int* single = nullptr) {
        int y0 = spanStart(sy, partRows, kPageHeight), y1 = spanEnd(sy, partRows, kPageHeight);
        for (int sx = 0; sx < partCols; ++sx) {
            int x0 = columnStart[static_cast<std::size_t>(sx)],
                x1 = columnEnd[static_cast<std::size_t>(sx)];
            if (x1 - x0 == 1 && y1 - y0 == 1) {  // one pixel: its colour exactly
                const int v = pixel[static_cast<std::size_t>(y0) * width + x0];
                to[static_cast<std::size_t>(sx)] = valueLight[v];
                if (single) single[sx] = v;
                continue;
            }
            if (single) single[sx] = -1;
            std::array<int, 4> counts{};
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* line = pixel.data() + static_cast<std::size_t>(y) * width;
                for (int x = x0; x < x1; ++x) ++counts[line[x]];
            }
            Linear sum;
            int total = 0;
            for (int v = 0; v < 4; ++v) {
                sum.r += valueLight[v].r * counts[v], sum.g += valueLight[v].g * counts[v],
                    sum.b += valueLight[v].b * counts[v];
                total += counts[v];
            }
            to[static_cast<std::size_t>(sx)] = {sum.r / total, sum.g / total, sum.b / total};
        }
    };

    // The parts are worked out a row of cells at a time. With the page's
    // colours only, each part takes the nearest, and what it lacks is passed
    // on to the parts right and below (Floyd-Steinberg): `want` is the part row
    // being chosen, `below` the next one.
    const bool pageColours = colours == CellColours::PageColours;
    std::vector<Linear> want(static_cast<std::size_t>(partCols)),
        below(static_cast<std::size_t>(partCols));
    std::vector<Rgb> rowRgb(static_cast<std::size_t>(partCols) * down);
    std::vector<int> rowValue(rowRgb.size()), rowWeight(rowRgb.size());
    if (pageColours && !onePixelParts) averages(0, want);
    std::unordered_map<PartsKey, ShownCell, PartsKeyHash> cellsByParts;
    // Cells of one-pixel parts, by their parts' values, two bits each.
    std::vector<std::optional<ShownCell>> cellsByValues;
    std::vector<Rgb> parts(static_cast<std::size_t>(across * down));
    std::vector<int> cellValues(parts.size()), weights(parts.size());
    for (int row = 0; row < rows; ++row) {
        for (int k = 0; k < down; ++k) {
            const int sy = down * row + k;
            const int height =
                spanEnd(sy, partRows, kPageHeight) - spanStart(sy, partRows, kPageHeight);
            const std::size_t at = static_cast<std::size_t>(k) * partCols;
            for (int sx = 0; sx < partCols; ++sx)
                rowWeight[at + sx] = height * (columnEnd[static_cast<std::size_t>(sx)] -
                                               columnStart[static_cast<std::size_t>(sx)]);
            if (!pageColours) {
                averages(sy, want, rowValue.data() + at);
                for (int sx = 0; sx < partCols; ++sx) {
                    const int v = rowValue[at + sx];
                    rowRgb[at + sx] = v >= 0 ? valueShown[static_cast<std::size_t>(v)]
                                             : rgb(want[static_cast<std::size_t>(sx)]);
                }
                continue;
            }
            if (onePixelParts) {
                const std::uint8_t* line =
                    pixel.data() +
                    static_cast<std::size_t>(spanStart(sy, partRows, kPageHeight)) * width;
                for (int sx = 0; sx < partCols; ++sx)
                    rowValue[at + sx] =
                        firstOfColour[line[columnStart[static_cast<std::size_t>(sx)]]];
                continue;
            }
            const bool last = sy + 1 >= partRows;
            if (!last) averages(sy + 1, below);
            auto spread = [&](std::vector<Linear>& to, int sx, Linear e, double f) {
                if (sx < 0 || sx >= partCols) return;
                Linear& w = to[static_cast<std::size_t>(sx)];
                w.r += e.r * f, w.g += e.g * f, w.b += e.b * f;
            };
            for (int sx = 0; sx < partCols; ++sx) {
                const Linear& w = want[static_cast<std::size_t>(sx)];
                int best = 0;
                double bestDistance = distance2(w, valueLight[0]);
                for (int v = 1; v < values; ++v) {
                    const double d = distance2(w, valueLight[v]);
                    const bool nearer = d < bestDistance;
                    best = nearer ? v : best;
                    bestDistance = nearer ? d : bestDistance;
                }
                rowValue[at + sx] = best;
                Linear e{w.r - valueLight[best].r, w.g - valueLight[best].g,
                         w.b - valueLight[best].b};
                spread(want, sx + 1, e, 7.0 / 16);
                if (last) continue;
                spread(below, sx - 1, e, 3.0 / 16);
                spread(below, sx, e, 5.0 / 16);
                spread(below, sx + 1, e, 1.0 / 16);
            }
            std::swap(want, below);
        }
        for (int col = 0; col < cols; ++col) {
            for (int p = 0; p < across * down; ++p) {
                std::size_t i = static_cast<std::size_t>(p / across) * partCols +
                                static_cast<std::size_t>(across * col + p % across);
                weights[p] = rowWeight[i];
                cellValues[p] = rowValue[i];
                if (!pageColours) parts[p] = rowRgb[i];
            }
            if (pageColours) {
                out.push_back(cellForPageColours(cellValues, weights, valueLight, valueRgb, kind));
                continue;
            }
            // The same parts give the same cell: a dither repeats them all over.
            if (std::all_of(cellValues.begin(), cellValues.end(), [](int v) { return v >= 0; })) {
                std::size_t code = 0;
                for (std::size_t p = 0; p < cellValues.size(); ++p)
                    code |= static_cast<std::size_t>(cellValues[p]) << (2 * p);
                if (cellsByValues.empty())
                    cellsByValues.resize(std::size_t{1} << (2 * parts.size()));
                std::optional<ShownCell>& known = cellsByValues[code];
                if (!known) known = cellForParts(parts, weights, kind);
                out.push_back(*known);
                continue;
            }
            PartsKey key{};
            for (std::size_t p = 0; p < parts.size(); ++p) {
                key.bytes[3 * p] = parts[p].r;
                key.bytes[3 * p + 1] = parts[p].g;
                key.bytes[3 * p + 2] = parts[p].b;
                key.weights[p] = static_cast<std::uint16_t>(weights[p]);
            }
            auto [at, added] = cellsByParts.try_emplace(key);
            if (added) at->second = cellForParts(parts, weights, kind);
            out.push_back(at->second);
        }
    }

    // Text: every cell a character of the page reaches into is its background,
    // so no pieces of glyphs are left around it; the characters of a run
    // (words with single blanks between) follow one another in consecutive
    // cells from where the run starts, so they read as words however many
    // cells each character of the page covers.
    const int textCols = mode == 2 ? 80 : 40;
    std::vector<std::optional<PageChar>> text = findPageText(page, mode);
    if (text.empty()) return;
    auto reach = [](int i, int n, int length) {  // cells [first, last) over text cell i of n
        int first = spanStart(i, n, length);
        int last = static_cast<int>((static_cast<long>(i + 1) * length + n - 1) / n);
        return std::pair{first, std::max(first + 1, std::min(length, last))};
    };
    auto at = [&](int r, int c) -> const std::optional<PageChar>& {
        return text[static_cast<std::size_t>(r) * textCols + c];
    };
    for (int r = 0; r < kTextRows; ++r) {
        auto [r0, r1] = reach(r, kTextRows, rows);
        for (int c = 0; c < textCols; ++c) {
            if (!at(r, c)) continue;
            auto [c0, c1] = reach(c, textCols, cols);
            Rgb bg = valueRgb[at(r, c)->bg & 3];
            for (int y = r0; y < r1; ++y)
                for (int x = c0; x < c1; ++x)
                    out[static_cast<std::size_t>(y) * cols + x] = {U' ', bg, bg};
        }
        for (int c = 0; c < textCols;) {
            if (!at(r, c)) {
                ++c;
                continue;
            }
            int x = reach(c, textCols, cols).first;
            int last = c;  // the run's characters go out one cell each
            for (; c < textCols; ++c) {
                const std::optional<PageChar>& ch = at(r, c);
                if (!ch) {
                    bool oneBlank = c + 1 < textCols && at(r, c + 1) && c == last + 1;
                    if (!oneBlank) break;
                    Rgb bg = valueRgb[at(r, last)->bg & 3];
                    out[static_cast<std::size_t>(r0) * cols + x++] = {U' ', bg, bg};
                    continue;
                }
                out[static_cast<std::size_t>(r0) * cols + x++] = {
                    cp437ToUnicode(ch->ch), valueRgb[ch->fg & 3], valueRgb[ch->bg & 3]};
                last = c;
            }
        }
    }
}

std::vector<ShownCell> renderCells(const PageBytes& page, int mode, int background, int palette,
                                   int cols, int rows, CellParts kind, CellColours colours) {
    std::vector<ShownCell> out;
    renderCellsInto(out, page, mode, background, palette, cols, rows, kind, colours);
    return out;
}

const std::vector<ShownCell>& cachedCells(BlockPageCache& cache, const PageBytes& page, int mode,
                                          int background, int palette, int cols, int rows,
                                          CellParts kind, CellColours colours, bool& changed) {
    changed = cache.mode != mode || cache.background != background || cache.palette != palette ||
              cache.cols != cols || cache.rows != rows || cache.kind != kind ||
              cache.colours != colours || cache.page != page;
    if (changed) {
        renderCellsInto(cache.cells, page, mode, background, palette, cols, rows, kind, colours);
        cache.page = page;
        cache.mode = mode, cache.background = background, cache.palette = palette;
        cache.cols = cols, cache.rows = rows, cache.kind = kind, cache.colours = colours;
    }
    return cache.cells;
}

CellArea pictureArea(int cols, int rows) {
    if (cols <= 0 || rows <= 0) return {};
    if (cols * kTextRows <= rows * kTextCols)
        return {cols, std::max(1, cols * kTextRows / kTextCols)};
    return {std::max(1, rows * kTextCols / kTextRows), rows};
}

}  // namespace tarvel
