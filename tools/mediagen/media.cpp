/*
 * Turns fixed lists of named tasks into finished files held in memory. A task pairs an output path
 * with a function that makes the bytes: the two public functions build their lists, and run starts
 * the tasks and collects the results. Shapes pass through xFileText and text, pictures through
 * bmp24 or png. Tasks run at the same time, so a function added to a list must not change state
 * that another one uses.
 */
#include "media.h"

#include <functional>
#include <future>
#include <utility>

#include "board.h"
#include "demo_game.h"
#include "pieces.h"
#include "resources.h"
#include "sound.h"
#include "textures.h"
#include "xfile.h"

namespace mediagen {
namespace {

using Task = std::pair<std::string, std::function<Bytes()>>;

// The characters are copied one for one, with no terminator and no line-end conversion.
Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

Material wood(const char* texture) {
  Material m;
  // These values add a highlight; whatever is not set here keeps the defaults of Material, as in
  // plain.
  m.power = 30;
  m.specular[0] = m.specular[1] = m.specular[2] = 0.35;
  m.texture = texture;
  return m;
}

Material plain(const char* texture) {
  Material m;
  m.texture = texture;
  return m;
}

// Each file is made independently of the others, so they are made side by side; the result
// does not depend on the order in which they finish.
std::vector<MediaFile> run(const std::vector<Task>& tasks) {
  std::vector<std::future<Bytes>> results;
  // The async policy starts the work at once; the default policy could put it off until get(), and
  // the tasks would then run one after another.
  for (const auto& task : tasks) results.push_back(std::async(std::launch::async, task.second));
  std::vector<MediaFile> files;
  // get() waits for its own task, so results[i] belongs to tasks[i] and the files keep the order
  // of the list. An exception thrown in a task comes out here and ends the run.
  for (std::size_t i = 0; i < tasks.size(); ++i)
    files.push_back({tasks[i].first, results[i].get()});
  return files;
}

}  // namespace

std::vector<MediaFile> gameMedia() {
  std::vector<Task> tasks;
  struct PieceFile {
    Piece piece;
    const char* name;
  };
  constexpr PieceFile pieceFiles[] = {{Piece::King, "roi"},   {Piece::Queen, "reine"},
                                      {Piece::Rook, "tour"},  {Piece::Knight, "cavalier"},
                                      {Piece::Bishop, "fou"}, {Piece::Pawn, "pion"}};
  for (const PieceFile& f : pieceFiles) {
    // The capture copies the entry, so the task does not depend on the loop variable. The same
    // name serves as file name and as the name passed to xFileText.
    tasks.push_back({std::string("modele1/") + f.name + ".x", [f] {
                       return text(xFileText(f.name, classicPiece(f.piece, Detail::Game),
                                             wood("textures/bois1.bmp")));
                     }});
    tasks.push_back({std::string("modele2/") + f.name + ".x", [f] {
                       return text(
                           xFileText(f.name, modernPiece(f.piece), wood("textures/bois3.bmp")));
                     }});
  }
  tasks.push_back({"modele1/caseb.x", [] {
                     return text(xFileText("caseb", squareTile(), plain("textures/mat1.bmp")));
                   }});
  tasks.push_back({"modele1/plateau.x", [] {
                     return text(xFileText("plateau", boardFrame(), plain("textures/mat1.bmp")));
                   }});
  tasks.push_back({"modele1/ciel.x",
                   [] { return text(xFileText("ciel", skyDome(), plain("textures/ciel.bmp"))); }});
  tasks.push_back(
      {"modele1/korvelan.x",
       [] { return text(xFileText("korvelan", titleLetters(), wood("textures/marbre.bmp"))); }});

  tasks.push_back({"textures/bois1.bmp", [] { return bmp24(lightWood()); }});
  tasks.push_back({"textures/bois2.bmp", [] { return bmp24(darkWood()); }});
  tasks.push_back({"textures/bois3.bmp", [] { return bmp24(modernLightWood()); }});
  tasks.push_back({"textures/bois4.bmp", [] { return bmp24(modernDarkWood()); }});
  tasks.push_back({"textures/mat1.bmp", [] { return bmp24(lightSquare()); }});
  tasks.push_back({"textures/mat2.bmp", [] { return bmp24(darkSquare()); }});
  // The base square is made afresh inside the task rather than shared with mat1 or mat2, which
  // keeps the tasks independent.
  tasks.push_back({"textures/mat3.bmp", [] { return bmp24(markedSquare(lightSquare())); }});
  tasks.push_back({"textures/mat4.bmp", [] { return bmp24(markedSquare(darkSquare())); }});
  tasks.push_back({"textures/mat5.bmp", [] { return bmp24(hintSquare(lightSquare())); }});
  tasks.push_back({"textures/mat6.bmp", [] { return bmp24(hintSquare(darkSquare())); }});
  tasks.push_back({"textures/marbre.bmp", [] { return bmp24(titleMarble()); }});
  tasks.push_back({"textures/ciel.bmp", [] { return bmp24(sky()); }});
  tasks.push_back({"textures/bruit1.wav", [] { return knockSound(); }});
  tasks.push_back({"demo.dat", [] { return demoGameFile(); }});
  return run(tasks);
}

std::vector<MediaFile> resourceFiles() {
  return run({{"korvelan2.png", [] { return png(icon(256)); }},
              {"korvelan2-64.png", [] { return png(icon(64)); }},
              {"splash.bmp", [] { return bmp24(splash()); }}});
}

}  // namespace mediagen
