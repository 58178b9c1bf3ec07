/*
 * Turns a face name and point size into a drawable bitmap font: fontconfig picks the file, SDL_ttf
 * renders a fixed set of characters, and their coverage is packed into one GL texture that text
 * quads sample. Font paths and file bytes sit in mutex-guarded caches that last for the whole
 * program, while the texture and the open font belong to one device and are released together.
 * Initialising fills the glyph table that both drawing and measuring read, so it has to succeed
 * first; drawing also needs the restored flag, measuring does not. Text goes through the same
 * UTF-8 decoder and glyph lookup in both, which keeps measured widths equal to drawn ones.
 */
#include "platform/text_font.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/device_gl.h"

namespace korvelan::platform {

namespace {

constexpr char32_t kFirstGlyph = 0x20;
constexpr char32_t kLastGlyph = 0xFF;
// Beyond Latin-1, the characters the program's own texts use ("PDF file…").
constexpr char32_t kExtraGlyphs[] = {U'\u2026'};
// 0xFF - 0x20 + 1 = 224 slots, numbered 0 to 223; the extra characters follow from slot 224.
constexpr std::size_t kLatinGlyphs = kLastGlyph - kFirstGlyph + 1;
constexpr std::size_t kGlyphCount = kLatinGlyphs + std::size(kExtraGlyphs);
constexpr int kAtlasWidth = 512;

// The slot of a character in the glyph cache; kGlyphCount when it has none.
std::size_t glyphSlot(char32_t cp) {
  // An unknown character makes the search below return the end of the list, so the sum is exactly
  // kGlyphCount. With one extra, U+2026 gives 224 and U+4E00 gives 225, which is no valid index:
  // callers compare before indexing.
  if (cp >= kFirstGlyph && cp <= kLastGlyph) return cp - kFirstGlyph;
  const auto* extra = std::find(std::begin(kExtraGlyphs), std::end(kExtraGlyphs), cp);
  return kLatinGlyphs + std::size_t(extra - std::begin(kExtraGlyphs));
}

// The inverse of glyphSlot for slots below kGlyphCount; a larger slot would read past
// kExtraGlyphs.
char32_t slotCodepoint(std::size_t slot) {
  return slot < kLatinGlyphs ? kFirstGlyph + char32_t(slot) : kExtraGlyphs[slot - kLatinGlyphs];
}

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // cell in the atlas
  // How far the pen moves, in pixels. It is separate from the cell's width and counts even when
  // the cell is empty.
  int advance = 0;
};

// Faces with Arial's metrics: a match on any of them keeps the layout of the texts.
bool arialMetric(const std::string& family) {
  for (const char* f : {"Arial", "Liberation Sans", "Arimo"}) {
    // The whole name is compared, ignoring case, so "Arial Narrow" does not pass as Arial.
    if (SDL_strcasecmp(family.c_str(), f) == 0) return true;
  }
  return false;
}

// fontconfig's best match for a pattern: file and family.
bool matchFont(const std::string& pattern, std::string& file, std::string& family) {
  if (!FcInit()) return false;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return false;
  // Both substitutions have to precede the match: they apply the user's configuration and fill in
  // the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* f = nullptr;
  FcChar8* fam = nullptr;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch;
  // The strings belong to the match pattern, so they are copied out before it is destroyed.
  if (ok) file = reinterpret_cast<const char*>(f);
  if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
    family = reinterpret_cast<const char*>(fam);
  }
  FcPatternDestroy(match);
  return ok;
}

// Decodes one UTF-8 sequence at text[i], moving i past it; malformed bytes give U+FFFD.
char32_t nextCodepoint(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i++);
  if (c < 0x80) return c;
  // The lead byte tells how many continuation bytes follow; -1 marks a continuation byte standing
  // where a lead should be.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // The shift leaves just the payload bits of the lead byte. For E2 80 A6, extra is 2 and the mask
  // 0x0F, giving 2; the loop then makes 0x80 and finally 0x2026, the ellipsis.
  char32_t cp = c & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The offending byte is not consumed, so the next call decodes it on its own: a cut-off
    // sequence before a letter does not swallow the letter.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

// The bytes of a font file, read once for the whole program: the fonts of one face at several
// sizes share them, and FreeType reads its glyphs from memory rather than seeking through the
// file for each one. Null when the file cannot be read.
std::shared_ptr<const std::vector<std::uint8_t>> fontFileBytes(const std::string& file) {
  static std::mutex cacheMutex;
  static std::map<std::string, std::shared_ptr<const std::vector<std::uint8_t>>> cache;
  std::lock_guard lock(cacheMutex);
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  if (SDL_RWops* in = SDL_RWFromFile(file.c_str(), "rb")) {
    const Sint64 size = SDL_RWsize(in);
    if (size > 0) {
      auto data = std::make_shared<std::vector<std::uint8_t>>(std::size_t(size));
      if (SDL_RWread(in, data->data(), 1, data->size()) == data->size()) bytes = std::move(data);
    }
    SDL_RWclose(in);
  }
  // Only a successful read is remembered, so a file that failed is tried again at the next call.
  // The cache keeps its own reference, and the bytes outlive the fonts that use them.
  if (bytes) cache[file] = bytes;
  return bytes;
}

}  // namespace

std::string findFontFile(const std::string& face, bool bold) {
  static std::mutex cacheMutex;
  static std::map<std::pair<std::string, bool>, std::string> cache;
  std::lock_guard lock(cacheMutex);
  const auto key = std::make_pair(face, bold);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  const std::string weight = bold ? ":bold" : "";
  std::string file, family, fallbackFile, fallbackFamily;
  std::string chosen;
  // fontconfig offers its nearest face even when the wanted one is not installed, so success alone
  // proves nothing; the family that came back decides.
  if (matchFont(face + weight, file, family) && arialMetric(family)) {
    chosen = file;
  } else if (matchFont("Liberation Sans" + weight, fallbackFile, fallbackFamily) &&
             arialMetric(fallbackFamily)) {
    chosen = fallbackFile;
  } else {
    chosen = file;  // whatever fontconfig offered: some text is better than none
  }
  // An empty result is cached too: a font installed while the program runs is not noticed for a
  // face already asked for.
  cache[key] = chosen;
  return chosen;
}

// Everything one font holds. The face, size and weight stay for its whole life and the last error
// outlives a release; the rest is filled by initDeviceObjects and emptied by deleteDeviceObjects.
struct TextFont::Impl {
  std::string face;
  int points = 0;
  bool bold = false;
  std::string file;
  std::string error;
  std::shared_ptr<const std::vector<std::uint8_t>> fileBytes;  // what `font` reads from
  // Not owned, and usable only while deviceAlive has not expired.
  Device* device = nullptr;
  TTF_Font* font = nullptr;
  bool ttfStarted = false;
  bool restored = false;
  int lineHeight = 0;
  GLuint atlas = 0;
  int atlasHeight = 0;
  std::array<Glyph, kGlyphCount> glyphs{};
  std::array<bool, kGlyphCount> provided{};  // the face has a glyph of its own for the slot
  std::weak_ptr<void> deviceAlive;

  const Glyph& glyph(char32_t cp) const {
    const std::size_t slot = glyphSlot(cp);
    return glyphs[slot < kGlyphCount && provided[slot] ? slot : glyphSlot(U'?')];
  }

  // Renders every cached glyph and packs them, row by row, into one coverage texture.
  bool buildAtlas() {
    struct Rendered {
      std::vector<std::uint8_t> coverage;
      int w = 0, h = 0;
    };
    // The coverage is held aside first because the texture's height is known only after the last
    // glyph is placed.
    std::vector<Rendered> rendered(glyphs.size());
    int x = 0, y = 0, rowHeight = 0;
    for (std::size_t slot = 0; slot < kGlyphCount; ++slot) {
      const char32_t cp = slotCodepoint(slot);
      Glyph& g = glyphs[slot];
      // A character the face lacks is drawn as '?' rather than as the face's empty box.
      provided[slot] = slot < kLatinGlyphs || TTF_GlyphIsProvided32(font, Uint32(cp));
      if (!provided[slot]) continue;
      int minx, maxx, miny, maxy, advance;
      if (TTF_GlyphMetrics32(font, Uint32(cp), &minx, &maxx, &miny, &maxy, &advance) != 0) {
        continue;
      }
      // Stored before rendering, so a glyph whose image fails still takes up its space in a line.
      g.advance = advance;
      SDL_Surface* s = TTF_RenderGlyph32_Blended(font, Uint32(cp), SDL_Color{255, 255, 255, 255});
      if (!s) continue;
      SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
      if (!argb) continue;
      Rendered& r = rendered[slot];
      r.w = std::min(argb->w, kAtlasWidth);
      r.h = argb->h;
      r.coverage.resize(std::size_t(r.w) * std::size_t(r.h));
      for (int row = 0; row < r.h; ++row) {
        const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          row * argb->pitch);
        for (int col = 0; col < r.w; ++col) {
          // The glyph was rendered in white, so alpha, the top byte of ARGB8888, is all that
          // matters; the colour comes from the vertices at drawing time.
          r.coverage[std::size_t(row) * std::size_t(r.w) + std::size_t(col)] =
              std::uint8_t(src[col] >> 24);
        }
      }
      SDL_FreeSurface(argb);
      // One empty pixel is kept after each cell and below each row to separate neighbours. At x =
      // 500 a glyph 12 wide needs 513 pixels and starts a new row.
      if (x + r.w + 1 > kAtlasWidth) {
        x = 0;
        y += rowHeight + 1;
        rowHeight = 0;
      }
      g.x = x, g.y = y, g.w = r.w, g.h = r.h;
      x += r.w + 1;
      rowHeight = std::max(rowHeight, r.h);
    }
    // Rounded up to a power of two: 80 used rows give a height of 128.
    atlasHeight = 1;
    while (atlasHeight < y + rowHeight) atlasHeight *= 2;
    std::vector<std::uint8_t> pixels(std::size_t(kAtlasWidth) * std::size_t(atlasHeight), 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const Glyph& g = glyphs[i];
      for (int row = 0; row < rendered[i].h; ++row) {
        std::copy_n(&rendered[i].coverage[std::size_t(row) * std::size_t(rendered[i].w)],
                    rendered[i].w,
                    &pixels[std::size_t(g.y + row) * kAtlasWidth + std::size_t(g.x)]);
      }
    }
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    // Only level 0 is uploaded. Without this limit the texture would be incomplete under a
    // mipmapping filter, which is GL's default for minification.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return atlas != 0;
  }
};

TextFont::TextFont(std::string face, int points, bool bold) : impl_(std::make_unique<Impl>()) {
  impl_->face = std::move(face);
  impl_->points = points;
  impl_->bold = bold;
}

TextFont::~TextFont() {
  deleteDeviceObjects();
}

bool TextFont::initDeviceObjects(Device& device) {
  // Makes a repeated call start from nothing, whether the earlier one succeeded or not.
  deleteDeviceObjects();
  Impl& f = *impl_;
  f.error.clear();
  const auto fail = [&](const std::string& why) {
    // The message is built before the release, which clears the file name but leaves the error
    // alone.
    f.error = "could not load the " + std::string(f.bold ? "bold " : "") + "font \"" + f.face +
              "\" at " + std::to_string(f.points) + " points: " + why;
    deleteDeviceObjects();
    return false;
  };
  if (TTF_Init() != 0) {
    return fail(std::string("the font library did not start: ") + TTF_GetError());
  }
  // Set only after a successful start, so that each TTF_Init is paired with one TTF_Quit.
  f.ttfStarted = true;
  f.file = findFontFile(f.face, f.bold);
  if (f.file.empty()) {
    return fail("fontconfig finds no face for it, nor for Liberation Sans, nor any other");
  }
  // 96 dots per inch: the pixel height of the em is points × 96 / 72.
  f.fileBytes = fontFileBytes(f.file);
  if (!f.fileBytes) return fail("its face file " + f.file + " cannot be read");
  // The stream does not copy the bytes, so fileBytes must live as long as the font. The 1 passed
  // to the open call hands the stream over to SDL_ttf, which closes it.
  SDL_RWops* in = SDL_RWFromConstMem(f.fileBytes->data(), int(f.fileBytes->size()));
  f.font = in ? TTF_OpenFontDPIRW(in, 1, f.points, 96, 96) : nullptr;
  if (!f.font) {
    return fail("its face file " + f.file + " is not a font that can be read (" + TTF_GetError() +
                ")");
  }
  f.lineHeight = TTF_FontHeight(f.font);
  f.device = &device;
  f.deviceAlive = device.impl().alive;
  if (!f.buildAtlas()) return fail("the glyphs of its face file " + f.file + " were not drawn");
  return true;
}

void TextFont::restoreDeviceObjects() {
  // After a failed initialisation there is no texture, so the flag stays false and drawText does
  // nothing.
  impl_->restored = impl_->atlas != 0;
}
void TextFont::invalidateDeviceObjects() {
  impl_->restored = false;
}

void TextFont::deleteDeviceObjects() {
  Impl& f = *impl_;
  f.restored = false;
  // Once the device is gone its pointer must not be followed, so the texture's name is merely
  // forgotten.
  if (f.atlas && !f.deviceAlive.expired()) {
    f.device->impl().flushOverlay();  // its text waiting to be drawn goes first
    glDeleteTextures(1, &f.atlas);
  }
  f.atlas = 0;
  // The order matters: the font closes before its bytes are let go and before the library stops.
  if (f.font) TTF_CloseFont(f.font);
  f.font = nullptr;
  f.fileBytes.reset();
  if (f.ttfStarted) TTF_Quit();
  f.ttfStarted = false;
  f.device = nullptr;
  f.lineHeight = 0;
  f.file.clear();
  f.glyphs = {};
  f.provided = {};
}

void TextFont::drawText(float x, float y, std::uint32_t argb, const std::string& text) const {
  const Impl& f = *impl_;
  if (!f.restored || !f.device || f.deviceAlive.expired() || text.empty()) return;
  const ColorValue c = colorFromArgb(argb);
  const float invW = 1.0f / float(kAtlasWidth), invH = 1.0f / float(f.atlasHeight);
  std::vector<OverlayVertex> vertices;
  // A character takes at least one byte and gives at most six vertices, so this bound is never
  // exceeded.
  vertices.reserve(text.size() * 6);
  // Whole pixels keep each texel of a cell on exactly one pixel of the screen.
  float penX = std::round(x), penY = std::round(y);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = nextCodepoint(text, i);
    // Handled before the glyph lookup, where a line break has no slot and would come out as '?'.
    if (cp == U'\n') {
      penX = std::round(x);
      penY += float(f.lineHeight);
      continue;
    }
    const Glyph& g = f.glyph(cp);
    // An empty cell adds no quad, but the pen still advances below.
    if (g.w > 0 && g.h > 0) {
      const float x0 = penX, y0 = penY, x1 = penX + float(g.w), y1 = penY + float(g.h);
      const float u0 = float(g.x) * invW, v0 = float(g.y) * invH;
      const float u1 = float(g.x + g.w) * invW, v1 = float(g.y + g.h) * invH;
      const OverlayVertex quad[6] = {
          {x0, y0, u0, v0, c.r, c.g, c.b, c.a}, {x1, y0, u1, v0, c.r, c.g, c.b, c.a},
          {x1, y1, u1, v1, c.r, c.g, c.b, c.a}, {x0, y0, u0, v0, c.r, c.g, c.b, c.a},
          {x1, y1, u1, v1, c.r, c.g, c.b, c.a}, {x0, y1, u0, v1, c.r, c.g, c.b, c.a}};
      vertices.insert(vertices.end(), std::begin(quad), std::end(quad));
    }
    penX += float(g.advance);
  }
  f.device->impl().drawOverlay(f.atlas, vertices);
}

float TextFont::textWidth(const std::string& text) const {
  const Impl& f = *impl_;
  if (!f.font) return 0.0f;
  float width = 0.0f;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = nextCodepoint(text, i);
    // A line break starts the sum again, so a text ending in one measures 0.
    width = cp == U'\n' ? 0.0f : width + float(f.glyph(cp).advance);
  }
  return width;
}

bool TextFont::draws(char32_t cp) const {
  const std::size_t slot = glyphSlot(cp);
  return impl_->font && slot < kGlyphCount && impl_->provided[slot] &&
         TTF_GlyphIsProvided32(impl_->font, Uint32(cp));
}

int TextFont::points() const {
  return impl_->points;
}
int TextFont::pixelHeight() const {
  // Adding 36, half of 72, rounds to nearest in integers: 11 points give 1092 / 72 = 15, where the
  // exact height is 14.67.
  return (impl_->points * 96 + 36) / 72;
}
int TextFont::lineHeight() const {
  return impl_->lineHeight;
}
const std::string& TextFont::fontFile() const {
  return impl_->file;
}
const std::string& TextFont::errorText() const {
  return impl_->error;
}

}  // namespace korvelan::platform
