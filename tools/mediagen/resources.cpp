/*
 * Composes two pictures by rendering piece models with the software rasteriser and computing the
 * rest pixel by pixel. Both are built at a multiple of their final size and reduced by downsample,
 * which smooths the edges. splash draws sky, squares and pieces into one Rasteriser, so they share
 * its depth buffer, and letters the title on the reduced picture. icon paints its tile directly
 * and blends a separately rendered knight over it by alpha.
 */
#include "resources.h"

#include <cmath>

#include "board.h"
#include "glyphs.h"
#include "pieces.h"
#include "raster.h"
#include "textures.h"

namespace mediagen {
namespace {

constexpr int Supersampling = 3;

// Draws `text` with its cap line at `top` pixels, centred on x = `centre`, cap height `capPx`
// pixels: a soft shadow, a dark outline and a golden fill.
void title(Image& image, const char* text, double centre, double top, double capPx) {
  const double scale = CapHeight / capPx;  // units per pixel
  const double width = textWidth(text) / scale;
  const double left = centre - width / 2;
  const auto distance = [&](double x, double y) {  // in pixels
    // Glyph units have y upwards from the baseline, the picture has y downwards: y = top + capPx
    // maps to 0 and y = top to CapHeight. Dividing by scale turns the result back into pixels.
    return textDistance(text, {(x - left) * scale, (top + capPx - y) * scale}) / scale;
  };
  const Vec3 shadow{0.02, 0.03, 0.08}, outline{0.16, 0.09, 0.03};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      if (px < left - 10 || px > left + width + 10 || py < top - 10 || py > top + capPx + 12)
        continue;
      Vec3& c = image.at(x, y);
      // The shadow is full up to 1 pixel from a letter and gone at 4. With its offset it reaches
      // 6.5 pixels right and 7.5 down, inside the margins tested above.
      const double shade = clamp01(0.5 - (distance(px - 2.5, py - 3.5) - 2.5) / 3.0);
      c = lerp(c, shadow, shade * 0.6);
      const double d = distance(px, py);
      // Solid to 1.1 pixels outside the letter, gone at 2.1. The fill is laid on afterwards and
      // hides all but the rim.
      c = lerp(c, outline, clamp01(0.5 - (d - 1.6)));
      const double t = clamp01((py - top) / capPx);
      const Vec3 fill = lerp(Vec3{1.0, 0.95, 0.76}, Vec3{0.86, 0.62, 0.26}, t);
      c = lerp(c, fill, clamp01(0.5 - d));
    }
}

// Must run before the scene is drawn. The dome is centred on the eye, and clearing its depths lets
// later meshes cover it however near its surface lies.
void drawSky(Rasteriser& r, const Camera& camera, const Image& texture) {
  Mesh dome = skyDome();
  translate(dome, camera.eye);
  Shading unlit;
  unlit.unlit = true;
  r.draw(dome, &texture, unlit);
  r.clearDepth();
}

}  // namespace

Image splash() {
  constexpr int W = 400, H = 277, S = Supersampling;
  const Camera camera{{-2.2, 6.2, -12.5}, {1.2, 1.6, 2.0}, {0, 1, 0}, 0.62};
  Rasteriser r(W * S, H * S, camera);
  r.addLight({{6, 14, -8}, {1.0, 0.97, 0.9}});
  r.addLight({{-10, 5, -2}, {0.25, 0.28, 0.35}});
  drawSky(r, camera, sky());

  const Image light = lightSquare(), dark = darkSquare();
  const Mesh tile = squareTile();
  // Squares are 3 units wide, so centres run from -10.5 to 10.5 in x and from -4.5 to 16.5 in z.
  for (int f = -4; f <= 3; ++f)
    for (int k = -2; k <= 5; ++k) {
      Mesh t = tile;
      translate(t, {3.0 * f + 1.5, 0, 3.0 * k + 1.5});
      // The low bit gives the parity for negative sums too: f = -4, k = -2 is dark, and k = -1
      // beside it is light.
      r.draw(t, ((f + k) & 1) ? &light : &dark, {});
    }
  const Image whiteWood = lightWood(), blackWood = darkWood();
  struct Placed {
    Piece piece;
    bool black;
    Vec3 at;
    double turn;
  };
  // Positions are square centres: x = -1.5 is f = -1, z = 1.5 is k = 0.
  const Placed pieces[] = {
      {Piece::King, false, {-1.5, 0, 1.5}, 0.3},  {Piece::Knight, false, {1.5, 0, -1.5}, -1.9},
      {Piece::Queen, true, {4.5, 0, 7.5}, 0.0},   {Piece::Bishop, true, {-4.5, 0, 7.5}, 2.4},
      {Piece::Pawn, false, {-4.5, 0, -1.5}, 0.0}, {Piece::Rook, true, {7.5, 0, 10.5}, 0.2}};
  for (const Placed& p : pieces) {
    Mesh m = classicPiece(p.piece, Detail::Picture);
    rotateY(m, p.turn);
    translate(m, p.at);
    r.draw(m, p.black ? &blackWood : &whiteWood, {});
  }
  Image out = downsample(r.image(), S);
  out.alpha.clear();
  // Lettered after the reduction because title measures in final pixels and softens its own edges.
  title(out, "KORVELAN 2", W / 2.0, 16, 44);
  return out;
}

Image icon(int size) {
  // Small icons get twice the samples: size 32 is drawn at 192 × 192, size 128 at 384 × 384.
  const int S = Supersampling * (size < 128 ? 2 : 1);
  const int n = size * S;
  // The tile: a rounded square of green marble, lighter towards the top.
  const Image marble = darkSquare();
  Image picture(n, n);
  picture.alpha.assign(picture.pixels.size(), 0);
  const double radius = 0.18 * n, half = 0.46 * n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = std::abs(x + 0.5 - n / 2.0) - (half - radius);
      const double dy = std::abs(y + 0.5 - n / 2.0) - (half - radius);
      // Signed distance to the rounded square, negative inside. Halfway along a side, on the edge,
      // the larger of dx and dy equals radius, so d is 0.
      const double d = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) +
                       std::min(std::max(dx, dy), 0.0) - radius;
      const std::size_t i = std::size_t(y) * n + x;
      picture.alpha[i] = clamp01(0.5 - d);
      const double rim = smoothstep(-0.05 * n, 0, d);
      const Vec3 c = marble.sample(double(x) / n, double(y) / n) * (1.25 - 0.5 * double(y) / n);
      picture.pixels[i] = lerp(c, c * 0.55, rim);
    }

  const Camera camera{{-6.5, 4.2, -7.5}, {0.1, 2.05, 0.2}, {0, 1, 0}, 0.52};
  Rasteriser r(n, n, camera);
  r.addLight({{-4, 12, -10}, {1, 0.97, 0.9}});
  r.addLight({{8, 4, -2}, {0.3, 0.3, 0.38}});
  Mesh knight = classicPiece(Piece::Knight, Detail::Picture);
  rotateY(knight, -0.6);
  const Image wood = lightWood();
  r.draw(knight, &wood, {});
  const Image& drawn = r.image();
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = lerp(picture.pixels[i], drawn.pixels[i], drawn.alpha[i]);
    // The larger alpha keeps parts of the knight that stand out beyond the tile.
    picture.alpha[i] = std::max(picture.alpha[i], drawn.alpha[i]);
  }
  return downsample(picture, S);
}

}  // namespace mediagen
