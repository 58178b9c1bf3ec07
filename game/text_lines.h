// The lines of the small text files the game keeps (settings.ini, keys.ini): taken one at a
// time, their fields trimmed of blanks and read as whole decimal integers.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace korvelan {

// The first line of `text` without its '\n'; `text` keeps what follows that line.
inline std::string_view takeLine(std::string_view& text) {
  const std::size_t newline = text.find('\n');
  const std::string_view line = text.substr(0, newline);
  text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
  return line;
}

// `s` without the spaces, tabs and carriage returns at either end.
inline std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text as one decimal integer: an optional '-', then digits, nothing else (no '+',
// no blanks, nothing after the digits, nothing out of the type's range).
inline bool parseWholeInteger(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && stop == end;
}

}  // namespace korvelan
