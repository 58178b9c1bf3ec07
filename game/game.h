// The game above the engine: the record of the positions played, which one is on the screen,
// the board the renderer draws, the players' colours and clocks, the animation requests, the
// two message lines, and the commands and the computer's turn that change them.
//
// Threads. The interface thread runs the commands, the board picks and the renderer; at most
// one worker thread at a time validates the human's move or searches the computer's. While a
// worker runs, `inputAllowed` is false and only the worker touches the engine. The worker
// hands its result back through `MoveAnimation::active` (published after the fields it covers),
// then sets `inputAllowed` true as its last step. Everything the renderer reads while a worker
// may write it is an atomic, a locked text (`MessageLine`) or a locked board (`DisplayBoard`).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "game/presentation.h"

namespace korvelan {

// ---- Bounds ---------------------------------------------------------------------------------

// Positions the record can hold: after 0 to 499 plies.
constexpr int SnapshotCount = 500;
// The longest game. The engine's undo stack (400 entries) is the game's move list, and the
// game-end test after a move makes one more move on it, so one entry always stays free.
constexpr int MaxGamePlies = UndoStackSize - 1;
static_assert(MaxGamePlies < SnapshotCount);

// ---- Message texts ----------------------------------------------------------------------------

namespace messages {
inline constexpr const char* NewGame = "New game";
inline constexpr const char* MoveCanceled = "The last move has been canceled";
inline constexpr const char* Thinking = "Thinking in progress...";
inline constexpr const char* ComputersAnswer = "Computer's answer : ";  // + the move's four characters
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
}  // namespace messages

// ---- Squares as file and rank -------------------------------------------------------------

// A square as the interface names it: file 1-8 (a-h), rank 1-8; file 0 means no square.
struct FileRank {
  int8_t file = 0;
  int8_t rank = 0;
  friend constexpr bool operator==(FileRank, FileRank) = default;
};

constexpr FileRank fileRankOf(int sq) { return {int8_t(sq % 8 + 1), int8_t(8 - sq / 8)}; }
constexpr int squareOf(FileRank s) { return (s.file - 1) + 8 * (8 - s.rank); }
constexpr bool onBoard(FileRank s) { return s.file >= 1 && s.file <= 8 && s.rank >= 1 && s.rank <= 8; }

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

// `displayPiece` / `displayColour`: the board the renderer draws, never the engine's arrays.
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

// ---- The record ---------------------------------------------------------------------------

struct GameRecord {
  std::atomic<int32_t> plyCount{0};   // plies played; 0 after a new game
  std::atomic<int32_t> viewedPly{0};  // the position on the screen, 0 .. plyCount
  std::atomic<int32_t> listTop{0};    // first ply of the move list window (always even)

  // Entry k: the board after k plies (engine codes as bytes); entry 0 is the starting position.
  // Written on the interface thread only.
  int8_t snapshotPiece[SnapshotCount][64];
  int8_t snapshotColour[SnapshotCount][64];

  DisplayBoard display;  // displayPiece / displayColour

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

// The renderer's animation request. The requester stores the squares and flags first and
// `active` last (release); the renderer reads `active` (acquire) before the rest.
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

// The game-relevant settings. The application copies its Settings values in here (and again
// whenever the configuration menu changes them); a computer turn reads them when it starts.
struct GameSettings {
  int32_t thinkingTimeMs = 3000;
  bool showThinking = false;
};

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

class Game {
 public:
  explicit Game(Engine& engine, GamePresentation& presentation = noPresentation());
  ~Game();  // shutdown()
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // -- Commands (interface thread). A command that does not apply returns without effect.
  void newGame();
  void leaveDemo();
  void cancelMove();
  void replayLastMove();
  void previousMove();
  void nextMove();
  void switchSides();
  void resumeFromViewedPly();
  void commitDisplay();
  bool finishMoveAnimation(bool handOver);
  void stepPlayback();
  void followListTop(int n);
  void resetGameRecord();

  // -- The computer's turn
  // The board's second pick of a move: the worker validates pickFrom -> pickTo.
  void submitHumanMove();
  // Runs a worker for computerSide: validates a submitted move (Empty) or plays for a colour.
  void startComputerTurn();
  // The game-end test after a game-level move: sets resultLine for a mate or a draw.
  void announceGameEnd();
  // Stops a running search through the engine's abort path and waits for the worker to end.
  // No computer turn starts afterwards.
  void shutdown();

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
  void beginLoadEntry();
  void beginSaveEntry();

  // -- Helpers for the loader, the overlay and printing
  Move moveAt(int ply) const { return engine.undoStack[ply].move; }  // move from position ply
  void storeSnapshot(int ply);        // snapshot entry ply <- the engine board
  void restoreSnapshot(int ply);      // the engine board <- snapshot entry ply
  BoardImage snapshotImage(int ply) const;
  void showEngineBoard();             // the display <- the engine board (no snapshot)
  // Clock values in seconds, the running turn included; White's is the human's unless
  // humanPlaysBlack.
  double humanClockSeconds() const;
  double computerClockSeconds() const;
  double whiteClockSeconds() const;
  double blackClockSeconds() const;
  std::string clockLine() const;  // "Whites   %s        Blacks    %s"

  // ---- State (shared with the loader, the board interaction and the renderer) ----
  Engine& engine;
  GameRecord record;
  MoveAnimation animation;

  std::atomic<bool> demoMode{true};
  int32_t demoFrameCount = 0;  // interface thread only
  std::atomic<bool> inputAllowed{true};
  std::atomic<Side> computerSide{Side::White};  // Empty: a submitted human move awaits validation
  std::atomic<bool> replayRequested{false};
  std::atomic<bool> moveSoundRequested{false};
  std::atomic<bool> steppedBack{false};
  MessageLine statusLine;
  MessageLine resultLine;

  // The selection, driven by the board interaction.
  std::atomic<FileRank> pickFrom{FileRank{}};
  std::atomic<FileRank> pickTo{FileRank{}};
  std::atomic<bool> pickHighlight{false};
  std::atomic<bool> awaitingFirstPick{true};

  GameSettings settings;

  // Test seams: the pause between the computer's move and its animation, and a switch that runs
  // the worker's body on the calling thread instead of a thread of its own.
  int32_t answerPauseMs = 500;
  bool runWorkerInline = false;

 private:
  struct WorkerTask {
    int32_t thinkingTimeMs;
    int32_t answerPauseMs;
  };

  enum class Clock { None, Human, Computer };
  Clock runningClock() const;
  // The clock of the side to move; none when the game is over (that side has no move left).
  Clock clockOfSideToMove(bool gameOver) const;
  // `clock` runs from now on; a clock that already runs goes on from its turn start. With
  // `book`, the time of a clock that stops is added to its total first; otherwise the totals
  // stay exactly as they are.
  void runClock(Clock clock, bool book);
  PositionState classifyAndAnnounce();

  void computerTurnWorker(const WorkerTask& task);
  void validateHumanMove();
  void playComputerMove(const WorkerTask& task);
  void refuseHumanMove(const char* message);
  void giveUpComputerTurn(const char* message);
  void pauseBeforeAnimation(int32_t ms);
  bool gameFull() const;
  void workerFinished();
  void waitForWorker();
  void clearFile(std::atomic<FileRank>& square);
  void browseTo(int ply, FileRank from, FileRank to);
  void takeBackTo(int ply);
  void takeBackOpeningMove();

  GamePresentation& presentation_;

  // The worker's latch: set before a worker starts, cleared by the worker as its last action.
  std::mutex workerMutex_;
  std::condition_variable workerChanged_;
  bool workerRunning_ = false;
  bool shuttingDown_ = false;
};

}  // namespace korvelan
