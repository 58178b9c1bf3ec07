// korvelan2-keys [FILE...]: writes the key table (input/key_guide.h) between the marker lines of
// each file, as Markdown into a .md file and as HTML into any other. Without a file, prints both.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "input/key_guide.h"

namespace {

bool rewrite(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "korvelan2-keys: cannot read %s\n", file.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string table = file.extension() == ".md" ? korvelan::input::keyGuideMarkdown()
                                                      : korvelan::input::keyGuideHtml();
  const std::optional<std::string> written = korvelan::input::withKeyTable(text.str(), table);
  if (!written) {
    std::fprintf(stderr, "korvelan2-keys: %s has no key table's marker lines\n", file.c_str());
    return false;
  }
  if (*written == text.str()) return true;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << *written;
  if (!out.flush()) {
    std::fprintf(stderr, "korvelan2-keys: cannot write %s\n", file.c_str());
    return false;
  }
  std::printf("%s: key table written\n", file.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(korvelan::input::keyGuideMarkdown().c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(korvelan::input::keyGuideHtml().c_str(), stdout);
    return 0;
  }
  bool ok = true;
  for (int i = 1; i < argc; ++i) ok = rewrite(argv[i]) && ok;
  return ok ? 0 : 1;
}
