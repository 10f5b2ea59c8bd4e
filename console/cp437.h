// Code page 437 characters and their Unicode forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvel {

char32_t cp437ToUnicode(std::uint8_t ch);
std::string cp437ToUtf8(std::string_view bytes);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace tarvel
