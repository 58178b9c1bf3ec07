/*
 * Splits, parses and cleans the text of commands; the words are views into the line given and last
 * no longer than its characters.
 */
#include "text.h"

#include <charconv>

namespace korvelan::uci {

namespace {

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::size_t MaxQuotedLength = 40;

}  // namespace

std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !isSpace(line[i])) ++i;
    // Trailing white space leaves i equal to begin, and no empty word is added.
    if (i > begin) words.push_back(line.substr(begin, i - begin));
  }
  return words;
}

std::optional<int64_t> parseInteger(std::string_view word) {
  // from_chars accepts a minus but no plus, so a plus is dropped first; "+-5" keeps it and fails.
  if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
  int64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (word.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::string printable(std::string_view text) {
  const bool cut = text.size() > MaxQuotedLength;
  std::string out;
  for (char c : text.substr(0, MaxQuotedLength)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (cut) out += "...";
  return out;
}

}  // namespace korvelan::uci
