#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "board/camera.h"
#include "platform/media.h"
#include "platform/text_font.h"
#include "scene/renderer.h"
#include "tests/platform/test_app.h"
#include "tests/platform/x_file_builder.h"
#include "tools/gallery/gallery_scene.h"

extern char** environ;

namespace korvelan::platform {
namespace {

using gallery::SceneView;
using scene::SceneAssets;
using testing::TestApp;

const std::string kMedia = KORVELAN_MEDIA_DIR;

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int difference(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
  return d;
}

// The generated media set, loaded at 640 × 480 with the play scene state.
class MediaSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kMedia + "/modele1")) {
      GTEST_SKIP() << "no generated media in " << kMedia;
    }
    setMediaFolder(kMedia);
    ASSERT_EQ(app_.create(), AppResult::Ok);
  }
  void TearDown() override {
    media_.deleteDeviceObjects();
    if (app_.created()) app_.shutdown();
    setMediaFolder("");
  }

  bool load(int model) {
    std::string failed;
    const bool ok = media_.loadDeviceAssets(app_.device(), model, failed);
    EXPECT_TRUE(ok) << failed;
    media_.restore();
    return ok;
  }

  RgbaImage draw(const SceneView& view) {
    drawn_ = view;
    gallery::setSceneState(app_.device(), view);
    gallery::drawScene(app_.device(), media_, view);
    return app_.device().readPixels();
  }

  // Pixel of a point above the centre of square (file, rank).
  std::uint32_t pixelOver(const RgbaImage& image, int file, int rank, float height) {
    int x = 0, y = 0;
    gallery::projectToPixel(app_.device(), drawn_,
                            {3.0f * float(file) - 13.5f, height, 3.0f * float(rank) - 13.5f}, x, y);
    return image.rgb(x, y);
  }

  TestApp app_{640, 480};
  SceneAssets media_;
  SceneView drawn_;  // the view of the last draw, whose camera projectToPixel uses
};

TEST_F(MediaSetTest, EveryMeshLoadsWithItsTexture) {
  for (int model : {1, 2}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(load(model));
    const char* white = model == 1 ? "textures/bois1.bmp" : "textures/bois3.bmp";
    const char* black = model == 1 ? "textures/bois2.bmp" : "textures/bois4.bmp";
    for (int colour : {0, 1}) {
      for (int kind = 0; kind < 6; ++kind) {
        const SceneMesh& piece =
            media_.piece(colour == 0 ? Side::White : Side::Black, korvelan::PieceKind(kind));
        ASSERT_FALSE(piece.empty()) << colour << " " << kind;
        ASSERT_EQ(piece.materialCount(), 1u);
        EXPECT_TRUE(piece.textured(0));
        EXPECT_TRUE(endsWith(piece.textureFile(0), colour == 0 ? white : black));
        // Pieces stand on y = 0 at their origin.
        EXPECT_NEAR(piece.boundsMin().y, 0.0f, 0.05f);
        EXPECT_GT(piece.boundsMax().y, 1.0f);
      }
    }
    const std::pair<const SceneMesh*, const char*> textured[] = {
        {&media_.square(0), "mat1.bmp"},  // light, dark, light marked, dark marked
        {&media_.square(1), "mat2.bmp"}, {&media_.square(2), "mat3.bmp"},
        {&media_.square(3), "mat4.bmp"}, {&media_.board(), "mat1.bmp"},
        {&media_.title(), "marbre.bmp"}};
    for (const auto& [mesh, texture] : textured) {
      SCOPED_TRACE(texture);
      ASSERT_FALSE(mesh->empty());
      EXPECT_TRUE(mesh->textured(0));
      EXPECT_TRUE(endsWith(mesh->textureFile(0), texture));
    }
    EXPECT_FALSE(media_.sky().empty());
    // The square covers 3 × 3 centred on its origin at y = 0.
    EXPECT_NEAR(media_.square(0).boundsMin().x, -1.5f, 0.01f);
    EXPECT_NEAR(media_.square(0).boundsMax().z, 1.5f, 0.01f);
    EXPECT_NEAR(media_.square(0).boundsMax().y, 0.0f, 0.01f);
    for (int font = 0; font < ui::FontCount; ++font) {
      EXPECT_GT(media_.font(ui::FontId(font)).lineHeight(), 0);
    }
    media_.deleteDeviceObjects();
  }
}

// Whether the mesh importer's library is mapped into this process.
bool importerMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libassimp") != std::string::npos) return true;
  }
  return false;
}

TEST_F(MediaSetTest, TheMeshImporterIsOpenOnlyWhileMeshesLoad) {
  ASSERT_FALSE(importerMapped());
  for (int model : {1, 2, 1}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(load(model));  // opened again for each load
    EXPECT_FALSE(importerMapped());
  }
  // Read ahead, for the model then loaded and for another one.
  for (int ahead : {1, 2}) {
    SCOPED_TRACE(ahead);
    media_.readAhead(ahead);
    ASSERT_TRUE(load(1));
    EXPECT_FALSE(importerMapped());
  }
}

// Whether the software renderer's code generator is mapped into this process.
bool rendererLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libLLVM") != std::string::npos) return true;
  }
  return false;
}

// The game reads its meshes ahead while its window and renderer start, so the importer opens
// before anything of the renderer is loaded: it goes all the same once the files are read.
TEST(MeshImporter, OpenedBeforeTheRendererItGoesOnceTheFilesAreRead) {
  if (!std::filesystem::is_directory(kMedia + "/modele1")) {
    GTEST_SKIP() << "no generated media in " << kMedia;
  }
  if (rendererLoaded()) GTEST_SKIP() << "an earlier test of this process started the renderer";
  setMediaFolder(kMedia);
  {
    SceneAssets assets;
    assets.readAhead(1);
    ASSERT_TRUE(importerMapped());
  }
  EXPECT_FALSE(importerMapped());
  setMediaFolder("");
}

TEST_F(MediaSetTest, PiecesCoverTheirSquaresAndMarksShow) {
  ASSERT_TRUE(load(1));
  SceneView empty;  // squares only
  const RgbaImage bare = draw(empty);
  const SceneView start = gallery::startingPosition();
  const RgbaImage full = draw(start);
  // Each piece covers the centre of its square, 1 unit up; the empty ranks look as before.
  for (int file = 1; file <= 8; ++file) {
    for (int rank : {1, 2, 7, 8}) {
      EXPECT_GT(difference(pixelOver(bare, file, rank, 1.0f), pixelOver(full, file, rank, 1.0f)),
                30)
          << "no piece drawn on " << file << "," << rank;
    }
    EXPECT_EQ(pixelOver(bare, file, 4, 0.0f), pixelOver(full, file, 4, 0.0f));
  }
  // Light and dark squares differ; the marked one of each colour differs from it.
  EXPECT_GT(difference(pixelOver(bare, 4, 4, 0), pixelOver(bare, 5, 4, 0)), 30);
  SceneView marked;
  marked.marked = {{4, 4}, {5, 4}};
  const RgbaImage withMarks = draw(marked);
  EXPECT_GT(difference(pixelOver(bare, 4, 4, 0), pixelOver(withMarks, 4, 4, 0)), 30);
  EXPECT_GT(difference(pixelOver(bare, 5, 4, 0), pixelOver(withMarks, 5, 4, 0)), 30);
  EXPECT_EQ(pixelOver(bare, 3, 4, 0), pixelOver(withMarks, 3, 4, 0));
}

TEST_F(MediaSetTest, SkyFillsTheBackground) {
  ASSERT_TRUE(load(1));
  const RgbaImage image = draw(SceneView{});
  // The clear colour is pure blue; the sky covers the corners above the board.
  EXPECT_NE(image.rgb(5, 5), 0x0000FFu);
  EXPECT_NE(image.rgb(634, 5), 0x0000FFu);
}

// A scene at rest is drawn once more and kept; the frames after it copy the kept picture. Each
// shows what drawing that frame afresh shows, and the first frame that differs is drawn anew.
TEST_F(MediaSetTest, AKeptSceneShowsWhatDrawingItAfreshShows) {
  ASSERT_TRUE(load(1));
  Device& device = app_.device();
  gallery::setSceneState(device, SceneView{});
  board::Camera camera;
  board::setViewport(camera, device.backBufferWidth(), device.backBufferHeight());
  const Matrix board = board::boardWorld(0.3f, 0.2f);
  // The squares of the first two ranks with their pieces; `moved` has the e-pawn two squares on.
  const auto items = [&](bool moved) {
    std::vector<scene::DrawItem> list;
    for (int file = 1; file <= 8; ++file) {
      for (int rank = 1; rank <= 4; ++rank) {
        const Matrix world = board::squareWorld(file, rank, board);
        list.push_back({scene::DrawItem::Kind::Square, scene::squareLook(file, rank, false),
                        Side::White, PieceKind::Empty, world});
        const int pawnRank = moved && file == 5 ? 4 : 2;
        const PieceKind kind = rank == 1          ? PieceKind::Rook
                               : rank == pawnRank ? PieceKind::Pawn
                                                  : PieceKind::Empty;
        if (kind == PieceKind::Empty) continue;
        list.push_back({scene::DrawItem::Kind::Piece, scene::SquareLook::Light, Side::White, kind,
                        scene::standingPieceWorld(kind, Side::White, world)});
      }
    }
    return list;
  };
  const std::vector<scene::DrawItem> before = items(false), after = items(true);
  const auto frameOf = [&](const std::vector<scene::DrawItem>& list) {
    return scene::SceneFrame{board, camera.view(), camera.projection, false, &list};
  };
  const auto afresh = [&](const std::vector<scene::DrawItem>& list) {
    scene::drawScene(device, media_, frameOf(list));
    return device.readPixels();
  };
  const RgbaImage drawnBefore = afresh(before), drawnAfter = afresh(after);
  ASSERT_NE(drawnBefore.pixels, drawnAfter.pixels) << "the pawn's move shows";

  scene::KeptScene kept;
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(::testing::Message() << "frame " << frame);
    device.clear(0xFFFF0000, 1.0f);  // whatever a frame shows comes from this frame
    kept.draw(device, media_, frameOf(before));
    EXPECT_TRUE(device.readPixels().pixels == drawnBefore.pixels);
  }
  EXPECT_TRUE(device.restorePicture()) << "the scene at rest is kept";
  device.clear(0xFFFF0000, 1.0f);
  kept.draw(device, media_, frameOf(after));
  EXPECT_TRUE(device.readPixels().pixels == drawnAfter.pixels) << "the move is drawn, not kept";
  EXPECT_FALSE(device.restorePicture()) << "a picture of a scene gone is not kept";

  // After a reset the next frame is drawn afresh even when it is the same.
  kept.draw(device, media_, frameOf(after));
  kept.forget(device);
  device.clear(0xFFFF0000, 1.0f);
  kept.draw(device, media_, frameOf(after));
  EXPECT_TRUE(device.readPixels().pixels == drawnAfter.pixels);
}

TEST_F(MediaSetTest, FontsDrawOverTheScene) {
  ASSERT_TRUE(load(1));
  const RgbaImage before = draw(SceneView{});
  const TextFont& font15 = media_.font(ui::FontId::Centre);
  font15.drawText(20, 200, 0xFFF0F0F0, "Korvelan 2");
  const RgbaImage after = app_.device().readPixels();
  int changed = 0, outside = 0;
  const int width = int(font15.textWidth("Korvelan 2"));
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.rgb(x, y) == after.rgb(x, y)) continue;
      const bool in = x >= 20 && x < 22 + width && y >= 200 && y < 200 + 40;
      (in ? changed : outside)++;
    }
  }
  EXPECT_GT(changed, 100);
  EXPECT_EQ(outside, 0);
}

// The overlay fonts made anew at a scale: each at its points times the scale, measuring as much
// wider and higher; the same scale again keeps them, and a new device loads them at that size.
// Fonts given a scale before the load are made at it, ready to draw, and the overlays asking for
// that scale find them made.
TEST_F(MediaSetTest, FontsGivenAScaleBeforeTheLoadAreMadeOnceAtIt) {
  media_.setFontScaleForLoad(1.35f);
  ASSERT_TRUE(load(1));
  const TextFont& list = media_.font(ui::FontId::List);
  EXPECT_EQ(list.points(), 11);
  EXPECT_EQ(media_.font(ui::FontId::Heading).points(), 22);
  EXPECT_GT(list.textWidth("Korvelan 2"), 0.0f);
  std::string failed;
  EXPECT_TRUE(media_.scaleFonts(app_.device(), 1.35f, failed)) << failed;
  EXPECT_EQ(&media_.font(ui::FontId::List), &list);
}

TEST_F(MediaSetTest, FontsAreMadeAnewAtTheOverlaysScale) {
  ASSERT_TRUE(load(1));
  const TextFont& small = media_.font(ui::FontId::List);
  ASSERT_EQ(small.points(), 8);
  const float smallWidth = small.textWidth("Korvelan 2");
  const int smallHeight = small.lineHeight();

  std::string failed;
  ASSERT_TRUE(media_.scaleFonts(app_.device(), 2.7f, failed)) << failed;
  const TextFont& large = media_.font(ui::FontId::List);
  EXPECT_EQ(large.points(), 22);
  EXPECT_EQ(media_.font(ui::FontId::Heading).points(), 43);
  EXPECT_EQ(media_.font(ui::FontId::Corner).points(), 19);
  EXPECT_NEAR(large.textWidth("Korvelan 2") / smallWidth, 2.7, 0.3);
  EXPECT_NEAR(double(large.lineHeight()) / smallHeight, 2.7, 0.3);
  // Drawn at once: the text's pixels reach as far down as the larger font's line.
  const RgbaImage before = draw(SceneView{});
  large.drawText(20, 100, 0xFFF0F0F0, "Korvelan 2");
  const RgbaImage after = app_.device().readPixels();
  int lowest = 0;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.rgb(x, y) != after.rgb(x, y)) lowest = std::max(lowest, y);
    }
  }
  EXPECT_GT(lowest, 100 + smallHeight);
  EXPECT_LT(lowest, 100 + large.lineHeight());

  EXPECT_TRUE(media_.scaleFonts(app_.device(), 2.7f, failed));
  EXPECT_EQ(&media_.font(ui::FontId::List), &large);

  media_.deleteDeviceObjects();
  ASSERT_TRUE(load(1));
  EXPECT_EQ(media_.font(ui::FontId::List).points(), 22);
  EXPECT_NEAR(media_.font(ui::FontId::List).textWidth("Korvelan 2") / smallWidth, 2.7, 0.3);
}

// The generated media with one file left out: links to every other file in a scratch folder
// named after the file, or after `tag` and this process.
std::string mediaWithout(const std::string& left, const std::string& tag = "") {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::path(::testing::TempDir()) /
      (tag.empty() ? "korvelan-media-without-" + fs::path(left).filename().string()
                   : "korvelan-media-with-" + tag + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& entry : fs::recursive_directory_iterator(kMedia)) {
    const fs::path relative = fs::relative(entry.path(), kMedia);
    if (entry.is_directory()) {
      fs::create_directories(dir / relative);
    } else if (relative.generic_string() != left) {
      fs::create_symlink(entry.path(), dir / relative);
    }
  }
  return dir.string();
}

class MediaSetDeletion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::is_directory(kMedia + "/modele1")) {
      GTEST_SKIP() << "no generated media in " << kMedia;
    }
    app_.onInitDeviceObjects = [this] {
      std::string failed;
      return media_.loadDeviceAssets(app_.device(), 1, failed) ? AppResult::Ok
                                                               : AppResult::MediaNotFound;
    };
    app_.onDelete = [this] {
      media_.deleteDeviceObjects();
      return AppResult::Ok;
    };
  }
  void TearDown() override {
    if (app_.created()) app_.shutdown();
    setMediaFolder("");
  }
  TestApp app_;
  SceneAssets media_;
};

TEST_F(MediaSetDeletion, MissingSkyStopsStartUpWithTheMediaError) {
  setMediaFolder(mediaWithout("modele1/ciel.x"));
  EXPECT_EQ(app_.create(), AppResult::MediaNotFound);
  EXPECT_EQ(app_.lastErrorText(), "Could not load required media.\n\nKorvelan 2 will now exit.");
  EXPECT_FALSE(app_.created());
}

TEST_F(MediaSetDeletion, MissingMarbleOnlyLeavesTheTitleUntextured) {
  setMediaFolder(mediaWithout("textures/marbre.bmp"));
  ASSERT_EQ(app_.create(), AppResult::Ok) << app_.lastErrorText();
  ASSERT_FALSE(media_.title().empty());
  EXPECT_FALSE(media_.title().textured(0));
  EXPECT_TRUE(media_.board().textured(0));
  EXPECT_TRUE(media_.piece(Side::White, korvelan::PieceKind::King).textured(0));
}

// ---- Starts in a process of their own -------------------------------------------------------
// A start whose media could make the loaders reserve gigabytes, or whose font lookup must begin
// afresh, runs in a process of its own: the test program again, running only the test that
// asked, with KORVELAN_TEST_START naming the media folder. With KORVELAN_TEST_SPACE that
// process may take no more address space than that many bytes, so that a load reserving what a
// file declares fails there rather than taking the machine's memory. It writes what came of the
// start to the descriptor in KORVELAN_TEST_REPORT and ends.

struct Started {
  bool ended = false;  // by itself, neither killed nor crashed
  long peakKiB = 0;    // its largest resident size
  std::map<std::string, std::string> report;
};

// The largest address space this process has had, in bytes.
long long addressSpacePeak() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmPeak:", 0) == 0) return std::atoll(line.c_str() + 7) * 1024;
  }
  return 0;
}

// In the process started for it, the start itself: runs it, reports and ends the process. In
// the test's own process, nothing.
void startHereIfAsked() {
  const char* media = std::getenv("KORVELAN_TEST_START");
  const char* reportTo = std::getenv("KORVELAN_TEST_REPORT");
  if (!media || !reportTo) return;
  if (const char* space = std::getenv("KORVELAN_TEST_SPACE")) {
    const auto limit = rlim_t(std::atoll(space));
    const rlimit most{limit, limit};
    setrlimit(RLIMIT_AS, &most);
  }
  // A face damaged after fontconfig found it: only one inside the folder the test made.
  if (const char* fonts = std::getenv("KORVELAN_TEST_DAMAGE_FONT")) {
    const std::string face = findFontFile("Arial", true);
    if (face.rfind(fonts, 0) == 0) std::ofstream(face, std::ios::trunc) << "not a font";
  }
  std::map<std::string, std::string> report;
  {
    setMediaFolder(media);
    TestApp app;
    SceneAssets assets;
    std::string failed;
    app.onInitDeviceObjects = [&] {
      return assets.loadDeviceAssets(app.device(), 1, failed) ? AppResult::Ok
                                                              : AppResult::MediaNotFound;
    };
    app.onDelete = [&] {
      assets.deleteDeviceObjects();
      return AppResult::Ok;
    };
    const AppResult result = app.create();
    report["result"] = result == AppResult::Ok              ? "ok"
                       : result == AppResult::MediaNotFound ? "media not found"
                                                            : "other";
    report["error"] = app.lastErrorText();
    report["failed"] = failed;
    if (app.created()) {
      for (Side side : {Side::White, Side::Black}) {
        const SceneMesh& king = assets.piece(side, korvelan::PieceKind::King);
        report[side == Side::White ? "white king" : "black king"] = king.empty() ? "empty"
                                                                    : king.textured(0)
                                                                        ? "textured"
                                                                        : "untextured";
      }
      app.shutdown();
    }
  }
  report["address space"] = std::to_string(addressSpacePeak());
  std::string out;
  for (const auto& [key, value] : report) out += key + '\0' + value + '\0';
  const int fd = std::atoi(reportTo);
  for (std::size_t at = 0; at < out.size();) {
    const ssize_t n = write(fd, out.data() + at, out.size() - at);
    if (n <= 0) break;
    at += std::size_t(n);
  }
  std::_Exit(0);
}

// Starts the media set of `media` in a process of its own (see above), with `env` added to its
// environment.
Started startInAProcessOfItsOwn(const std::string& media,
                                const std::map<std::string, std::string>& env = {}) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> args = {
      "/proc/self/exe",
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  std::vector<std::string> vars = {"KORVELAN_TEST_START=" + media,
                                   "KORVELAN_TEST_REPORT=" + std::to_string(pipeEnds[1])};
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  for (std::string& v : vars) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const int quiet = open("/dev/null", O_WRONLY);  // the test program's own lines
    if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
    execve(argv[0], argv.data(), envp.data());
    std::_Exit(127);
  }
  close(pipeEnds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(pipeEnds[0]);
  Started started;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return started;
  started.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  started.peakKiB = usage.ru_maxrss;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t keyEnd = out.find('\0', at);
    const std::size_t valueEnd = out.find('\0', keyEnd + 1);
    if (keyEnd == std::string::npos || valueEnd == std::string::npos) break;
    started.report[out.substr(at, keyEnd - at)] = out.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    at = valueEnd + 1;
  }
  return started;
}

// The generated media with `file` replaced by `bytes`.
std::string mediaWith(const std::string& tag, const std::string& file, const std::string& bytes) {
  const std::string folder = mediaWithout(file, tag);
  std::ofstream(folder + "/" + file, std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size()));
  return folder;
}

std::string fixtureBytes(const std::string& name) {
  std::ifstream in(std::string(KORVELAN_PLATFORM_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A start that has to stay within what loading the whole media set takes, give or take: in
// memory, and in address space with room for a few hundred megabytes more, which a loader
// reserving what a file declares would claim (and for more, fail to).
constexpr long kSlackKiB = 64 * 1024;
constexpr long long kSpareSpace = 1ll << 30;

class MediaLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    startHereIfAsked();
    if (!std::filesystem::is_directory(kMedia + "/modele1")) {
      GTEST_SKIP() << "no generated media in " << kMedia;
    }
    const Started whole = startInAProcessOfItsOwn(kMedia);
    ASSERT_TRUE(whole.ended);
    ASSERT_EQ(whole.report.at("result"), "ok") << whole.report.at("failed");
    wholeSetKiB_ = whole.peakKiB;
    space_ = std::to_string(std::atoll(whole.report.at("address space").c_str()) + kSpareSpace);
  }
  // Starts `media` in a process of its own limited to the whole set's address space and spare.
  Started start(const std::string& media, std::map<std::string, std::string> env = {}) {
    env["KORVELAN_TEST_SPACE"] = space_;
    return startInAProcessOfItsOwn(media, env);
  }
  long wholeSetKiB_ = 0;
  std::string space_;
};

TEST_F(MediaLimits, MeshesDeclaringMoreThanTheirFilesHoldEndTheStartWithTheMediaError) {
  const std::string tiny = "xof 0303txt 0032\nMesh Ahead {\n";
  const struct {
    const char* tag;
    const char* file;
    std::string bytes;
    const char* named;
  } cases[] = {
      {"two-billion", "modele1/ciel.x", fixtureBytes("huge_vertex_count.x"),
       "declares 2000000000 vertices"},
      // Few enough for the importer to reserve within the limit.
      {"vertices", "modele1/roi.x", tiny + "20000000; 0.0;0.0;0.0;; 1; 3;0,0,0;; }\n",
       "declares 20000000 vertices"},
      {"faces", "modele1/roi.x",
       tiny + "3; 0.0;0.0;0.0;, 0.0;0.0;1.0;, 1.0;0.0;0.0;; 20000000; 3;0,1,2;; }\n",
       "declares 20000000 faces"},
      {"binary", "modele1/tour.x",
       testing::BinaryX().name("Mesh").open().ints({20000000}).floats({0, 0, 0}).close().file(),
       "declares 20000000 vertices"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string media = mediaWith(c.tag, c.file, c.bytes);
    const Started started = start(media);
    std::filesystem::remove_all(media);
    ASSERT_TRUE(started.ended);
    EXPECT_EQ(started.report.at("result"), "media not found");
    EXPECT_EQ(started.report.at("error"),
              "Could not load required media.\n\nKorvelan 2 will now exit.");
    const std::string& failed = started.report.at("failed");
    EXPECT_NE(failed.find(c.file), std::string::npos) << failed;
    EXPECT_NE(failed.find(c.named), std::string::npos) << failed;
    EXPECT_LE(started.peakKiB, wholeSetKiB_ + kSlackKiB) << "the whole set took " << wholeSetKiB_;
  }
}

TEST_F(MediaLimits, BitmapsDeclaringMoreThanATextureMayHaveLeaveTheirMeshesUntextured) {
  std::string twelveThousand = fixtureBytes("huge_bitmap.bmp");  // 60000 x 60000
  twelveThousand.replace(18, 8, std::string("\xe0\x2e\0\0\xe0\x2e\0\0", 8));
  const std::pair<const char*, std::string> cases[] = {
      {"sixty-thousand", fixtureBytes("huge_bitmap.bmp")}, {"twelve-thousand", twelveThousand}};
  for (const auto& [tag, bytes] : cases) {
    SCOPED_TRACE(tag);
    // The wood of the six white pieces.
    const std::string media = mediaWith(tag, "textures/bois1.bmp", bytes);
    const Started started = start(media);
    std::filesystem::remove_all(media);
    ASSERT_TRUE(started.ended);
    ASSERT_EQ(started.report.at("result"), "ok") << started.report.at("failed");
    EXPECT_EQ(started.report.at("white king"), "untextured");
    EXPECT_EQ(started.report.at("black king"), "textured");
    EXPECT_LE(started.peakKiB, wholeSetKiB_ + kSlackKiB) << "the whole set took " << wholeSetKiB_;
  }
}

// fontconfig finding no font, and finding one that turns out damaged.
TEST_F(MediaLimits, WithoutAFontTheStartEndsWithTheMediaErrorNamingTheFont) {
  namespace fs = std::filesystem;
  const fs::path root =
      fs::path(::testing::TempDir()) / ("korvelan-fonts-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "cache");
  fs::create_directories(root / "fonts");
  const auto config = [&](const std::string& name, const std::string& dirs) {
    const fs::path file = root / name;
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>" << dirs << "<cachedir>"
                        << (root / "cache").string() << "</cachedir></fontconfig>\n";
    return file.string();
  };

  const Started none = start(kMedia, {{"FONTCONFIG_FILE", config("none.conf", "")}});
  ASSERT_TRUE(none.ended);
  EXPECT_EQ(none.report.at("result"), "media not found");
  EXPECT_EQ(none.report.at("error"), "Could not load required media.\n\nKorvelan 2 will now exit.");
  EXPECT_NE(none.report.at("failed").find("the bold font \"Arial\" at 12 points"),
            std::string::npos)
      << none.report.at("failed");

  // The face the game finds, copied to a folder of the test's own and damaged there once
  // fontconfig has listed it.
  const std::string face = findFontFile("Arial", true);
  ASSERT_FALSE(face.empty());
  const fs::path copy = root / "fonts" / fs::path(face).filename();
  fs::copy_file(face, copy);
  const Started damaged = start(
      kMedia,
      {{"FONTCONFIG_FILE", config("damaged.conf", "<dir>" + (root / "fonts").string() + "</dir>")},
       {"KORVELAN_TEST_DAMAGE_FONT", (root / "fonts").string()}});
  ASSERT_TRUE(damaged.ended);
  EXPECT_EQ(damaged.report.at("result"), "media not found");
  const std::string& failed = damaged.report.at("failed");
  EXPECT_NE(failed.find("\"Arial\""), std::string::npos) << failed;
  EXPECT_NE(failed.find(copy.string() + " is not a font"), std::string::npos) << failed;
  fs::remove_all(root);
}

}  // namespace
}  // namespace korvelan::platform
