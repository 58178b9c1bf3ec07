// The game above the engine: the record of the positions played, which one is on the screen,
// the board the renderer draws, the players' colours and clocks, the animation requests, the
// two message lines, and the commands and the computer's turn that change them.
//
// The game is the one owner of this state and of the engine. The other layers change it only
// through the commands of Game (a pick on the board, a step through the game, an arrival, an
// entry's result, ...) and read it only through a GameView, the whole game as it stands at one
// instant.
//
// Threads. The interface thread runs the commands and takes the views; at most one worker
// thread at a time validates the human's move or searches the computer's. While a worker runs,
// the view's `inputAllowed` is false and only the worker touches the engine. The worker
// publishes each of its results (a move made, a move refused, the answer found) as one step
// under the lock a view is taken under, so that no view holds half of one; `inputAllowed`
// becomes true in the last of them.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/level.h"
#include "game/pgn.h"
#include "game/settings.h"

namespace korvelan {

// ---- Bounds ---------------------------------------------------------------------------------

// Positions the record can hold: after 0 to 499 plies.
constexpr int SnapshotCount = 500;
// The longest game. The engine's undo stack (400 entries) is the game's move list, and the
// game-end test after a move makes one more move on it, so one entry always stays free.
constexpr int MaxGamePlies = UndoStackSize - 1;
static_assert(MaxGamePlies < SnapshotCount);
// The longest search for a hint.
constexpr int32_t HintTimeMs = 2000;
// The natural pause of a level below the full one before its move is shown: from the first to
// the second figure, never past the thinking time.
constexpr int32_t LevelPauseMinMs = 1000;
constexpr int32_t LevelPauseMaxMs = 4000;

// ---- Message texts ----------------------------------------------------------------------------

namespace messages {
inline constexpr const char* NewGame = "New game";
inline constexpr const char* MoveCanceled = "The last move has been canceled";
inline constexpr const char* Thinking = "Thinking in progress...";
inline constexpr const char* ComputersAnswer =
    "Computer's answer : ";  // + the move's four characters
inline constexpr const char* NoSolution = "No solution !";
inline constexpr const char* IllegalMove = "Illegal move...";
inline constexpr const char* GameFull = "Maximum game length reached !";
inline constexpr const char* BlacksWin = "0-1 Checkmate ! Blacks win.";
inline constexpr const char* WhitesWin = "1-0 Checkmate ! Whites win.";
inline constexpr const char* Draw = "1/2-1/2 Draw.";
inline constexpr const char* DrawRepetitions = "1/2-1/2 Draw - repetitions.";
inline constexpr const char* DrawFiftyMoves = "1/2-1/2 Draw - 50 moves.";
inline constexpr const char* PlayBlacks = "You play now Blacks";
inline constexpr const char* PlayWhites = "You play new Whites";
inline constexpr const char* Hint = "Hint : ";  // + the move as e2e4
inline constexpr const char* NoHintInDemo = "No hint in the demo";
inline constexpr const char* NoHintNow = "No hint while the computer is to move";
inline constexpr const char* NoHintGameOver = "No hint: the game is over";
inline constexpr const char* NoHintBrowsing = "No hint while browsing the game";
inline constexpr const char* NotYourTurn = "Not your turn: wait for the computer's move";
inline constexpr const char* NoMoveGameOver = "No move: the game is over";
}  // namespace messages

// ---- Squares as file and rank -------------------------------------------------------------

// A square as the interface names it: file 1-8 (a-h), rank 1-8; file 0 means no square.
struct FileRank {
  int8_t file = 0;
  int8_t rank = 0;
  friend constexpr bool operator==(FileRank, FileRank) = default;
};

constexpr FileRank fileRankOf(int sq) {
  return {int8_t(sq % 8 + 1), int8_t(8 - sq / 8)};
}
constexpr int squareOf(FileRank s) {
  return (s.file - 1) + 8 * (8 - s.rank);
}
constexpr bool onBoard(FileRank s) {
  return s.file >= 1 && s.file <= 8 && s.rank >= 1 && s.rank <= 8;
}

// ---- Values handed between the threads whole ---------------------------------------------

// One message line. The worker writes it (also through the search's progress report) while
// the overlay reads it; each read gets a whole text.
class MessageLine {
 public:
  std::string get() const;
  void set(std::string text);
  void clear() { set({}); }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// A board as the renderer draws it: piece kinds and colours of the 64 squares.
struct BoardImage {
  std::array<PieceKind, 64> piece;
  std::array<Side, 64> colour;
};

// The board the renderer draws, never the engine's arrays.
class DisplayBoard {
 public:
  BoardImage read() const;
  void write(const BoardImage& image);
  // The castling rook is put back on its start square for its own animation.
  void setSquare(int sq, PieceKind piece, Side colour);

 private:
  mutable std::mutex mutex_;
  BoardImage image_{};
};

// ---- The game's own state (inside Game) -------------------------------------------------------

struct GameRecord {
  std::atomic<int32_t> plyCount{0};   // plies played; 0 after a new game
  std::atomic<int32_t> viewedPly{0};  // the position on the screen, 0 .. plyCount
  std::atomic<int32_t> listTop{0};    // first ply of the move list window (always even)

  // Entry k: the board after k plies (engine codes as bytes); entry 0 is the starting position.
  // Written on the interface thread only.
  int8_t snapshotPiece[SnapshotCount][64];
  int8_t snapshotColour[SnapshotCount][64];

  DisplayBoard display;  // the board the renderer draws

  std::atomic<bool> humanPlaysBlack{false};  // true: the computer plays White

  // Clocks: totals over completed turns in seconds, turn starts as readClockMs() readings.
  // Only the clock of the side to move runs: the computer's while computerClockRunning, else
  // the human's; neither while clocksStopped (the side to move has no move left: mate or
  // stalemate).
  std::atomic<double> humanSeconds{0};
  std::atomic<double> computerSeconds{0};
  std::atomic<double> humanTurnStartMs{0};
  std::atomic<double> computerTurnStartMs{0};
  std::atomic<bool> computerClockRunning{false};
  std::atomic<bool> clocksStopped{false};
};

// The animation request as Game keeps it. The requester stores the squares and flags first and
// `active` last (release); a reader reads `active` (acquire) before the rest.
struct MoveAnimation {
  std::atomic<bool> active{false};
  std::atomic<int32_t> fromFile{0}, fromRank{0};
  std::atomic<int32_t> toFile{0}, toRank{0};
  // On arrival the game advances: viewedPly catches up and, after a human move, the computer's
  // turn starts.
  std::atomic<bool> handOver{false};
  // A browsing or demo step rather than a move being played (no rook phase for a castling).
  std::atomic<bool> navigationStep{false};

  void start(FileRank from, FileRank to);
  bool isActive() const { return active.load(std::memory_order_acquire); }
};

// ---- The view ---------------------------------------------------------------------------------

// The animation request as one value.
struct AnimationRequest {
  bool active = false;
  FileRank from, to;
  // On arrival the game advances: viewedPly catches up and, after a human move, the computer's
  // turn starts. False while the king of a castling travels: the turn passes after its rook.
  bool handOver = false;
  // A browsing or demo step rather than a move being played (no rook phase for a castling).
  bool navigationStep = false;
};

// A move of the game and the piece that made it (as it stood on its origin before the move).
struct PlayedMove {
  Move move;
  PieceKind mover = PieceKind::Empty;
};

// Which clock counts the time of the turn under way.
enum class RunningClock : uint8_t { None, Human, Computer };

// What a command changed in the scene around the board, published for the application to apply
// after the command (Game::takeChanges): the camera and the lighting of a new game, and the menu
// that leaving the title demo closes. The moving pieces' return to their squares is in the view
// (GameView::animationRestarts).
struct GameChanges {
  // A new game: the camera's distance from the board (23.5 in play, 22 in the title demo).
  std::optional<float> cameraDistance;
  // The title demo was left: the lighting of a game in play replaces the demo's, the in-view
  // menu closes and the board's turn and tilt go back to 0.
  bool gameLighting = false;
  bool menuClosed = false;
  bool cameraAnglesReset = false;
  // The human's side changed in play (the side switch, a loaded game of the other side): the
  // board turns so that this side's pieces are nearest the camera, after any reset above.
  std::optional<Side> cameraBehind;

  friend bool operator==(const GameChanges&, const GameChanges&) = default;
};

// The game as it stands at one instant, taken whole (Game::view). Everything the board, the
// renderer, the overlays and the menus read of the game is here.
struct GameView {
  // ---- The board shown and what is marked on it
  BoardImage board{};
  FileRank pickFrom, pickTo;   // the selection: the chosen piece's square, the last square picked
  bool pickHighlight = false;  // pickTo is drawn marked
  bool awaitingFirstPick = true;
  // The hint's move, marked in a colour of its own; file 0: no hint shown.
  FileRank hintFrom, hintTo;
  AnimationRequest animation;
  // How many times the moving and captured pieces were sent back to their squares (at a new
  // game, at every arrival, when a load stops a move on its way): the scene's animator starts
  // again whenever the count changes.
  uint32_t animationRestarts = 0;

  // ---- The record
  int32_t plyCount = 0;   // plies played
  int32_t viewedPly = 0;  // the position on the screen, 0 .. plyCount
  int32_t listTop = 0;    // first ply of the move list window (always even)
  // The last browsing step went back: the list marks the move stepped over.
  bool steppedBack = false;
  std::vector<PlayedMove> moves;  // plies 0 .. plyCount - 1

  // ---- The clocks, in seconds: totals over completed turns, and with the running turn
  double humanSeconds = 0;
  double computerSeconds = 0;
  double humanClock = 0;
  double computerClock = 0;
  double whiteClock = 0;  // the human's unless humanPlaysBlack
  double blackClock = 0;
  RunningClock runningClock = RunningClock::None;
  std::string clockLine;  // "Whites   %s        Blacks    %s"

  // ---- The two message lines
  std::string statusLine;
  std::string resultLine;

  // ---- Flags
  bool demoMode = true;
  bool inputAllowed = true;  // false while a worker owns the engine
  bool humanPlaysBlack = false;
  Side computerSide = Side::White;  // Empty: a submitted human move awaits validation
  bool replayRequested = false;
  bool moveSoundRequested = false;
  // How many moves have been played, by either side, since the program started: one more for
  // every move the game records as it is made (not for a replay, a load or a browsing step).
  // What speaks the moves says the last one when the count changes.
  uint32_t movesMade = 0;
  // The seed of the computer's choices below the full level, drawn at every new game.
  uint64_t levelSeed = 0;

  // ---- Where the game starts: ply 0 is the starting position, or one set up (from a FEN)
  std::string startFen;  // empty for the starting position
  int32_t firstMoveNumber = 1;
  // 1 when Black moves first: the move list's first row holds "..." for White, and listTop
  // counts the list's cells (White's on even ones) rather than plies.
  int32_t listOffset = 0;

  bool computerSearching() const { return !inputAllowed; }
  // The move list's text of a ply ("e2-e4", "Ng1-f3"); "------" for a ply not played.
  std::string moveText(int ply) const;
  // The text of the move list's cell `cell` (ply cell - listOffset): "..." before Black's first
  // move of a game where Black moves first, else moveText.
  std::string listCellText(int cell) const;
};

// The last listTop the move list's ">" button reaches for a game of `plyCount` plies.
int lastListTop(int plyCount);

// An engine of its own at the position before ply `ply` of the game in `view`, its root list
// generated, so that reading it changes nothing of the game; none when the view's start or
// moves do not replay.
std::unique_ptr<Engine> positionBefore(const GameView& view, int ply);

// Mate and stalemate leave the side to move without a move: the game is over. After a draw by
// repetition or fifty moves play goes on.
constexpr bool noMoveLeft(PositionState state) {
  return state == PositionState::WhiteMated || state == PositionState::BlackMated ||
         state == PositionState::Stalemate;
}

// "01:02:05" for 3725.4 seconds; hours are not wrapped.
std::string formatClock(double seconds);

// Seconds from a readClockMs() reading to now. The 32-bit millisecond clock wraps after about
// 24 days; a turn across the wrap still counts its real length.
double secondsSince(double clockReadingMs);

// ---- Moves at game level --------------------------------------------------------------------
// A move of the game itself, not of a search: made on the engine's position, after which the
// engine's ply goes back to the root and the root move list of the new position is generated,
// ready for the next lookup, the game-end test and the computer's search. A move the engine
// does not find or refuses (it would leave the mover's king in check) returns false and
// changes nothing.

// The move written as a coordinate text ("e2e4", "e7e8n"), looked up with findMove; a
// promotion without its letter becomes a queen.
bool playGameMove(Engine& engine, std::string_view text);
// The move from one square to another; `promotion` names the piece a pawn becomes there
// (Empty: a queen).
bool playGameMove(Engine& engine, FileRank from, FileRank to,
                  PieceKind promotion = PieceKind::Empty);
// A move of the root list, as the search found it.
bool playGameMove(Engine& engine, Move move);
// Takes back the game's last `count` moves.
void takeBackGameMoves(Engine& engine, int count);

// ---- The game -------------------------------------------------------------------------------

class GameTestSeam;  // the tests' way in (tests/game/game_seam.h)

// The two name entries of a saved game.
enum class NameEntry : uint8_t { Load, Save };

// A game given whole, as a PGN file or a pasted text holds it: the position it starts from, its
// moves, the human's colour and the tags it came with (kept for saving it again).
struct GivenGame {
  std::string fen;          // the position at ply 0; empty for the starting position
  std::vector<Move> moves;  // legal one after the other from that position
  bool humanPlaysBlack = false;
  PgnTags tags;
  bool hasTags = false;  // false: the tags are filled from the game when it is saved
};

class Game {
 public:
  // `settings` are the player's, owned by whoever gives them (the application) and changed
  // there; they must outlive the game. A computer turn reads its thinking time and thinking
  // display from them when it starts (on the interface thread), so a change applies from the
  // next turn on.
  explicit Game(Engine& engine, const Settings& settings = defaultSettings());
  ~Game();  // shutdown()
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The game as it stands now, taken whole; never half of a worker's result. Interface thread.
  GameView view() const;
  // What the commands since the last call changed around the board, handed over once: the
  // application applies it after every command it runs. Interface thread.
  GameChanges takeChanges();

  // -- Commands (interface thread). A command that does not apply returns without effect.
  void newGame();
  void leaveDemo();
  // The title demo's game: loaded behind the menu with no message, shown from its start.
  void playDemoGame(const std::filesystem::path& path);
  void cancelMove();
  void replayLastMove();
  void previousMove();
  void nextMove();
  void switchSides();
  // A click on the board, with the square under the pointer (none: the click missed the board):
  // the human's two picks of a move (game/board_pick.cpp). The first pick chooses one of the
  // human's pieces and highlights its square; the second hands the pair to the worker, which
  // plays the move or answers "Illegal move...". Clicking the chosen piece again puts it down.
  //
  // Refused, with no effect at all, in the title demo, while a computer turn owns the engine and
  // while a move is on its way (its animation still running): the record is then ahead of the
  // board on the screen, and a pick would cut the arriving move off.
  //
  // A pick while an earlier position is shown cuts the game back to it first. When the position
  // shown is one in which the computer is to move, the computer's turn starts and the pick
  // chooses nothing.
  void pick(std::optional<FileRank> square);
  // A move typed on the move line (game/typed_move.h reads it in the position on the screen):
  // played as the two picks play it, a promotion to the piece the text names. Returns "" when
  // the move is handed to the worker, otherwise what the move line says, with nothing changed:
  // the reader's "No legal move: Nf5" or "Ambiguous: Nbd2 or Nfd2?", NotYourTurn while the
  // computer is to move, thinks or a piece travels, NoMoveGameOver after a mate or a stalemate.
  // Refused in the title demo as the picks are.
  std::string playTypedMove(std::string_view text);
  // A click in play outside the browser: unless a piece travels already (or in the title demo),
  // the next arrival hands the turn over. A step through the game sets its own.
  void handOverNextArrival();
  // The move list's ">" and "<" buttons: the list window two plies on or back, within the game.
  void moveListForward();
  void moveListBack();
  // The hint: the worker searches the human's position at the full level for the thinking time
  // or HintTimeMs, whichever is less, then the view marks the move's two squares and the status
  // line says it. Nothing else changes. A second request takes a shown hint away; a move, a
  // take-back, a browsing step back, a new game or a load takes it away too. Refused, with a
  // status line that says why, in the title demo, while the computer is to move (or thinks, or a
  // piece travels), while an earlier position is shown and once the game is over.
  void requestHint();
  // The message lines.
  void showStatus(std::string text);
  void showResult(std::string text);
  void clearStatus();
  void clearMessages();

  // -- The frame's advance (interface thread, once a frame)
  // The title demo's step, for a frame of `elapsedSeconds`, and the replay the menu requested in
  // this frame's input.
  void stepPlayback(float elapsedSeconds = 1.0f / 60.0f);
  // The travelling piece has arrived: the board shown is the game's, the turn passes when the
  // request hands over (the computer's turn may start) and the move sound is requested. The
  // king of a played castling hands over to its rook instead, which starts from its corner.
  void arrive();
  // The move sound of a landed move, once; never in the title demo.
  bool takeMoveSound();

  // -- Saved games and their name entries (game/saved_game.cpp)
  bool saveGame(const std::filesystem::path& path);
  // replaySavedGame, then continueLoadedGame.
  bool loadGame(const std::filesystem::path& path);
  // Replaces the current game with the one stored at `path`; starts no turn. False, with the
  // game left as it was, when the file cannot be read or is damaged.
  bool replaySavedGame(const std::filesystem::path& path);
  // After a load outside the title demo: when the side to move is the computer's, its turn
  // starts.
  void continueLoadedGame();
  // Replaces the current game with `given`, shown at its last position, its clocks at 0; starts
  // no turn (continueLoadedGame does). False, with the game left as it was, while a worker
  // runs, when the FEN is refused or a move is not legal (`error` says which), or when the
  // game is longer than the record holds. (game/saved_game_pgn.cpp)
  bool replayGivenGame(const GivenGame& given, std::string& error);
  // The game as PGN, as saving it writes it: the tags it was given or the player's and the
  // date played, the result from the game's end.
  std::string gamePgn() const;
  // The FEN of the position on the screen.
  std::string viewedFen() const;
  // Saves the game as PGN at `path` (through replaceFileContents).
  bool savePgnGame(const std::filesystem::path& path);

  // An entry's load of a game given whole, said in the result line as `shownName`; none: it
  // cannot be loaded, and `error` says why. As finishLoadEntry otherwise.
  void finishGivenLoad(const std::optional<GivenGame>& given, std::string error,
                       std::string_view shownName, bool clearStatus);
  // Whether saving writes PGN whatever the name: the game starts from a set-up position.
  bool needsPgn() const { return !start_.fen.empty(); }

  // Opens a name entry when it may open now, with its prompt in the status line; false, with
  // nothing changed, when it may not. The load entry opens between turns, the save entry also
  // only outside the title demo and while no piece travels.
  bool beginNameEntry(NameEntry entry);
  // An entry's result: the save onto `path` (none: the name cannot be saved under) or the load
  // from it, said in the result line as `shownName`. The load leaves the demo first and clears
  // the status line when `clearStatus`.
  void finishSaveEntry(const std::optional<std::filesystem::path>& path,
                       std::string_view shownName);
  void finishLoadEntry(const std::optional<std::filesystem::path>& path, std::string_view shownName,
                       bool clearStatus);

  // Stops a running search through the engine's abort path and waits for the worker to end.
  // No computer turn starts afterwards.
  void shutdown();

 private:
  friend class GameTestSeam;

  // What a turn's worker is given when it starts.
  struct WorkerTask {
    int32_t thinkingTimeMs;
    bool showThinking;
    int32_t answerPauseMs;
    int32_t level = FullLevel;
    bool hint = false;  // the human's position is searched for the hint; no move is made
  };

  enum class Clock { None, Human, Computer };
  Clock runningClock() const;
  // The clock of the side to move; none when the game is over (that side has no move left).
  Clock clockOfSideToMove(bool gameOver) const;
  // `clock` runs from now on; a clock that already runs goes on from its turn start. With
  // `book`, the time of a clock that stops is added to its total first; otherwise the totals
  // stay exactly as they are.
  void runClock(Clock clock, bool book);
  double humanClockSeconds() const;
  double computerClockSeconds() const;

  // Where the game starts, and what saving it as PGN writes in its tags.
  struct GameStart {
    std::string fen;  // empty: the starting position
    int32_t moveNumber = 1;
    bool blackMovesFirst = false;
    PgnTags tags;
    bool hasTags = false;
    int32_t givenPlies = 0;  // the plies the game was given with
  };
  // The game record from `fen` (the starting position when empty): the engine's position, ply
  // 0's snapshot and the display. False for a FEN the engine refuses, with nothing changed.
  bool startRecordFrom(const std::string& fen);
  // A replayed move made on the engine, the game's `made`-th: the record holds it; the game-end
  // test of the position it reaches.
  PositionState recordReplayedMove(int made);
  // After a replay of `made` plies that reached `reached`: the board shown, the move list at
  // its end, a move still animating stopped, the clock of the side to move running.
  void finishReplay(int made, PositionState reached);
  int listOffset() const { return start_.blackMovesFirst ? 1 : 0; }

  // The record and the display.
  Move moveAt(int ply) const { return engine.undoStack[ply].move; }  // move from position ply
  void storeSnapshot(int ply);    // snapshot entry ply <- the engine board
  void restoreSnapshot(int ply);  // the engine board <- snapshot entry ply
  BoardImage snapshotImage(int ply) const;
  void showEngineBoard();  // the display <- the engine board (no snapshot)
  void commitDisplay();
  void resetGameRecord();
  void followListTop(int n);
  void clearFile(std::atomic<FileRank>& square);
  void browseTo(int ply, FileRank from, FileRank to);
  void takeBackTo(int ply);
  void takeBackOpeningMove();
  void resumeFromViewedPly();
  AnimationRequest animationRequest(const BoardImage& shown) const;
  bool finishMoveAnimation(bool handOver);
  void startRookPhase(const AnimationRequest& king);

  // The computer's turn (game/computer_turn.cpp).
  // The board's second pick of a move: the worker validates pickFrom -> pickTo.
  void submitHumanMove();
  // Runs a worker for computerSide: validates a submitted move (Empty) or plays for a colour;
  // with `hint`, searches for the hint instead.
  void startComputerTurn(bool hint = false);
  void searchHint(const WorkerTask& task);
  void clearHint();
  // The computer's move below the full level, and the natural pause before it is shown.
  Move searchLevelMove(const WorkerTask& task);
  // The game-end test after a game-level move: its state, and the result line it sets.
  PositionState classifyAndAnnounce();
  void announce(PositionState state);
  void computerTurnWorker(const WorkerTask& task);
  void validateHumanMove();
  void playComputerMove(const WorkerTask& task);
  void refuseHumanMove(const char* message);
  void giveUpComputerTurn(const char* message);
  // The move just made on the engine joins the record (under the view's lock).
  void recordMoveMade();
  void pauseBeforeAnimation(int32_t ms);
  bool gameFull() const;
  void workerFinished();
  void waitForWorker();

  // The moving pieces go back to their squares (GameView::animationRestarts).
  void restartAnimation();

  Engine& engine;
  // What the commands changed around the board, until the application takes it; the count of
  // the animation's restarts. Interface thread only.
  GameChanges changes_;
  uint32_t animationRestarts_ = 0;

  GameRecord record;
  MoveAnimation animation;
  GameStart start_;                        // interface thread only
  std::string playedDate_ = "????.??.??";  // the date of the last new game, as PGN writes it

  std::atomic<bool> demoMode{true};
  double demoFrameCount = 0;  // 60 Hz frames of the pause so far; interface thread only
  std::atomic<bool> inputAllowed{true};
  std::atomic<Side> computerSide{Side::White};  // Empty: a submitted human move awaits validation
  std::atomic<bool> replayRequested{false};
  std::atomic<bool> moveSoundRequested{false};
  std::atomic<uint32_t> movesMade_{0};
  std::atomic<bool> steppedBack{false};
  MessageLine statusLine;
  MessageLine resultLine;

  // The hint shown (file 0: none); the worker writes it under viewMutex_.
  std::atomic<FileRank> hintFrom_{FileRank{}};
  std::atomic<FileRank> hintTo_{FileRank{}};

  // The generator of the computer's choices below the full level: seeded at every new game
  // (levelSeed_), drawn from by the worker only.
  LevelRandom levelRandom_;
  uint64_t levelSeed_ = 0;

  // The selection, driven by the board's picks.
  std::atomic<FileRank> pickFrom{FileRank{}};
  std::atomic<FileRank> pickTo{FileRank{}};
  std::atomic<bool> pickHighlight{false};
  std::atomic<bool> awaitingFirstPick{true};
  // What a pawn becomes in the move the worker validates: Empty (a queen) for the picks, the
  // piece named by a typed move.
  std::atomic<PieceKind> pickPromotion_{PieceKind::Empty};

  const Settings& settings_;  // read on the interface thread only

  // Test seams: the pause between the computer's move and its animation, a switch that runs
  // the worker's body on the calling thread instead of a thread of its own, and two latches on
  // the worker's thread when it publishes a move made: before it takes the view's lock, and
  // halfway through the publication under it.
  int32_t answerPauseMs = 500;
  bool runWorkerInline = false;
  // The natural pause of a level below the full one (1 to 4 s); the seed of the next new game
  // (none: a fresh one); the depth limits of the hint's and the computer's searches.
  bool levelPause_ = true;
  std::optional<uint64_t> nextLevelSeed_;
  int32_t hintDepthLimit_ = 10;
  int32_t computerDepthLimit_ = 10;
  std::function<void()> beforePublishing_;
  std::function<void()> whilePublishing_;

  // Held by a view while it reads and by the worker while it publishes a result.
  mutable std::mutex viewMutex_;

  // The worker's latch: set before a worker starts, cleared by the worker as its last action.
  std::mutex workerMutex_;
  std::condition_variable workerChanged_;
  bool workerRunning_ = false;
  bool shuttingDown_ = false;
};

}  // namespace korvelan
