// The move sound: one sound manager for the program and the segments it loads.
//
// Without an audio device the manager stays uninitialised, creates no segments and the game is
// silent; nothing here is ever reported to the player.
#pragma once

#include <memory>
#include <string>

namespace korvelan::platform {

class MusicSegment {
 public:
  ~MusicSegment();
  MusicSegment(const MusicSegment&) = delete;
  MusicSegment& operator=(const MusicSegment&) = delete;

  // How many times the sound repeats after it has played once (0: it plays once).
  void setRepeats(int repeats);
  int repeats() const { return repeats_; }
  // Starts the sound on a free channel and returns at once; false when it cannot play.
  bool play();

 private:
  friend class MusicManager;
  struct Chunk;
  explicit MusicSegment(Chunk* chunk) : chunk_(chunk) {}
  Chunk* chunk_;
  int repeats_ = 0;
};

class MusicManager {
 public:
  MusicManager() = default;
  ~MusicManager();
  MusicManager(const MusicManager&) = delete;
  MusicManager& operator=(const MusicManager&) = delete;

  // Opens the default audio device with `channels` mixing channels; false when there is none.
  bool initialize(int channels = 128);
  bool initialized() const { return open_; }
  // Relative sound paths are looked up here first (empty: the working directory).
  void setSearchDirectory(const std::string& directory);
  // Loads a WAV file, found in the search directory or else with findMediaFile; null when the
  // manager is not initialised or the file cannot be read. Segments must be destroyed before
  // their manager.
  std::unique_ptr<MusicSegment> createSegmentFromFile(const std::string& path);

 private:
  bool open_ = false;
  std::string searchDirectory_;
};

}  // namespace korvelan::platform
