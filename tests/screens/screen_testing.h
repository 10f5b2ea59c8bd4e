// Helpers the screen tests share: screen image bytes that a check can tell
// apart, and the notices shown on the message line.
#pragma once

#include <string>
#include <vector>

#include "frontends/headless/headless.h"

namespace tarvel {

// A 16391-byte screen image whose first data byte is `tag`.
inline std::string imageBytes(int tag) {
    std::string bytes = std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) + std::string(16384, '\0');
    bytes[7] = static_cast<char>(tag);
    return bytes;
}

// The message rows of the notices shown (from the page kept at each message tone).
inline std::vector<std::string> notices(const HeadlessFrontEnd& fe) {
    std::vector<std::string> rows;
    for (const ToneRecord& t : fe.tones)
        if (t.ticks == 10) rows.push_back(t.screen.substr(std::size_t{21} * 81, 80));
    return rows;
}

// Row 22 as the message line shows `message`.
inline std::string centred(const std::string& message) {
    std::string text = message.size() % 2 ? message + " " : message;
    std::size_t half = text.size() / 2;
    return std::string(40 - half, ' ') + text + std::string(39 - half, ' ') + " ";
}

}  // namespace tarvel
