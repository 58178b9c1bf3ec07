// Small text helpers of the UCI front end: splitting a command line into words, numbers, and
// making any input fit to be echoed back on one output line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvelan::uci {

// The words of a line; any ASCII white space separates them (tabs and a trailing CR included).
std::vector<std::string_view> splitWords(std::string_view line);

// A decimal integer with an optional sign, the whole word; none when it is not one or does not
// fit in 64 bits.
std::optional<int64_t> parseInteger(std::string_view word);

// `text` made safe to quote on one output line: bytes outside printable ASCII become '?', and a
// long text is cut to its first 40 characters followed by "...".
std::string printable(std::string_view text);

}  // namespace korvelan::uci
