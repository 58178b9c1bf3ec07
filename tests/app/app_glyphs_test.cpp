// Every character the program draws exists in the font it is drawn with: no text of its own
// comes out with '?' or the face's empty box in place of a letter. The texts are gathered where
// they are defined, as the string literals of the program's source (menu tables, pages, messages,
// the print page's rows), and as the rows the key and display pages build from the names of keys
// and screens; each character is checked against the six fonts the program draws with.
#include <fstream>
#include <sstream>
#include <string_view>

#include "app_support.h"

namespace korvelan::app::testing {
namespace {

// The characters of one string literal; `data` when it holds control characters or raw bytes
// (a file signature, not a text).
struct Literal {
  std::u32string text;
  bool data = false;
  std::string where;
};

void appendUtf8(const std::string& s, std::size_t& i, std::u32string& out, bool& bad) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i++);
  const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) {
    bad = true;
    return;
  }
  char32_t cp = extra ? c & (0x3F >> extra) : c;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) {
      bad = true;
      return;
    }
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  out += cp;
}

// The string literals of a C++ source, comments, character literals and raw strings (the
// shaders) left out.
std::vector<Literal> literals(const std::string& s, const std::string& file) {
  std::vector<Literal> found;
  int line = 1;
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') ++line;
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      for (std::size_t k = i; k < end && k < s.size(); ++k) line += s[k] == '\n';
      i = end == std::string::npos ? s.size() : end + 2;
      continue;
    }
    const auto identifier = [&](std::size_t k) {
      return std::isalnum(static_cast<unsigned char>(s[k])) || s[k] == '_';
    };
    // R"x( ... )x", alone or after one of the prefixes u8, u, U and L.
    if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
        (i == 0 || !identifier(i - 1) ||
         std::string_view("8uUL").find(s[i - 1]) != std::string_view::npos)) {
      const std::size_t open = s.find('(', i);
      const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = s.find(close, open);
      for (std::size_t k = i; k < end && k < s.size(); ++k) line += s[k] == '\n';
      i = end == std::string::npos ? s.size() : end + close.size();
      continue;
    }
    if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1])))) {
      // A character literal (not a digit separator).
      for (++i; i < s.size() && s[i] != '\''; ++i) {
        if (s[i] == '\\') ++i;
      }
      ++i;
      continue;
    }
    if (c != '"') {
      ++i;
      continue;
    }
    Literal lit;
    lit.where = file + ":" + std::to_string(line);
    for (++i; i < s.size() && s[i] != '"';) {
      if (s[i] != '\\') {
        appendUtf8(s, i, lit.text, lit.data);
        continue;
      }
      const char e = s[i + 1];
      i += 2;
      const auto hex = [&](std::size_t maxDigits) {
        char32_t v = 0;
        for (std::size_t n = 0; n < maxDigits && i < s.size() && std::isxdigit(s[i]); ++n, ++i) {
          v = v * 16 + char32_t(std::stoi(std::string(1, s[i]), nullptr, 16));
        }
        return v;
      };
      switch (e) {
        case 'u':
          lit.text += hex(4);
          break;
        case 'U':
          lit.text += hex(8);
          break;
        case 'x':
          lit.text += hex(8), lit.data |= lit.text.back() > 0x7F;
          break;
        case 'n':
          lit.text += U'\n';
          break;
        case 't':
          lit.text += U'\t';
          break;
        case '\\':
          lit.text += U'\\';
          break;
        case '"':
          lit.text += U'"';
          break;
        case '\'':
          lit.text += U'\'';
          break;
        case '?':
          lit.text += U'?';
          break;
        default:
          lit.data = true;
          break;  // \r, \0, \a and the like: not drawn text
      }
    }
    ++i;
    for (char32_t cp : lit.text) lit.data |= cp < 0x20 && cp != U'\n' && cp != U'\t';
    found.push_back(std::move(lit));
  }
  return found;
}

std::string utf8(char32_t cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
  return buf;
}

class Glyphs : public AppTest {
 protected:
  // Every character of `text` is drawn by each of the six fonts with a glyph of the face's own.
  void expectDrawn(const std::u32string& text, const std::string& where) {
    for (char32_t cp : text) {
      if (cp == U'\n' || cp == U'\t') continue;
      for (int f = 0; f < ui::FontCount; ++f) {
        EXPECT_TRUE(app_->assets().font(ui::FontId(f)).draws(cp))
            << utf8(cp) << " of " << where << " in font " << f;
      }
    }
  }
  void expectDrawn(const std::string& text, const std::string& where) {
    std::u32string decoded;
    bool bad = false;
    for (std::size_t i = 0; i < text.size();) appendUtf8(text, i, decoded, bad);
    EXPECT_FALSE(bad) << where << ": " << text;
    expectDrawn(decoded, where);
  }
};

TEST(ProgramTexts, LiteralsAreGatheredWithTheirEscapes) {
  const std::vector<Literal> found = literals(
      "// \"in a comment\"\nconst char* a = \"PDF file\\u2026\"; char q = '\"';\n"
      "auto s = R\"(raw \"text\")\"; int n = 1'000; const char* b = \"\\x89PNG\\r\\n\";\n"
      "const char* c = u8\"caf\xC3\xA9 \\\"x\\\"\";",
      "sample");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].text, U"PDF file\u2026");
  EXPECT_FALSE(found[0].data);
  EXPECT_EQ(found[0].where, "sample:2");
  EXPECT_TRUE(found[1].data);
  EXPECT_EQ(found[2].text, U"caf\u00E9 \"x\"");
}

TEST_F(Glyphs, EveryCharacterOfTheProgramsTextsIsInItsFonts) {
  start();
  app_->run(2);
  // The ellipsis of "PDF file…" is one of them.
  for (int f = 0; f < ui::FontCount; ++f) {
    EXPECT_TRUE(app_->assets().font(ui::FontId(f)).draws(U'\u2026')) << "font " << f;
  }

  int texts = 0;
  for (const char* folder : {"app", "ui", "scene", "game", "platform", "input", "board"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(KORVELAN_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream source;
      source << in.rdbuf();
      const std::string name = fs::relative(entry.path(), KORVELAN_SOURCE_DIR).string();
      for (const Literal& lit : literals(source.str(), name)) {
        if (lit.data) continue;
        expectDrawn(lit.text, lit.where);
        ++texts;
      }
    }
  }
  EXPECT_GT(texts, 300);  // the sources were found and read

  // The key page's rows name the keys as the system names them; the display page its screens.
  for (int page : {59, 60}) {  // F2, F3
    key(page);
    ASSERT_NE(app_->uiState().page, nullptr);
    app_->run(2);
    ASSERT_FALSE(app_->uiState().pageRows.empty());
    for (const ui::PageRow& row : app_->uiState().pageRows) expectDrawn(row.text, "a page row");
    key(41);  // Escape
  }
}

}  // namespace
}  // namespace korvelan::app::testing
