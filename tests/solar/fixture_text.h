// The solar fixtures' bytes, and edited copies of them for the refusal cases.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_bytes.h"

namespace tarvel::solar {

inline std::string fixture(const std::string& name) {
    return fileBytes(std::string(TARVEL_SOURCE_DIR) + "/tests/solar/fixtures/" + name);
}

// `text` with its first occurrence of `from` replaced by `to`.
inline std::string edited(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace tarvel::solar
