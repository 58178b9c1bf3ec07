/*
 * Plays short sounds with SDL_mixer. MusicManager opens the audio device, and only then loads
 * files into MusicSegments, each owning one decoded chunk that it plays on any free channel.
 */
#include "platform/music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/media.h"

namespace korvelan::platform {

struct MusicSegment::Chunk {
  Mix_Chunk* chunk;
};

MusicSegment::~MusicSegment() {
  if (chunk_) {
    Mix_FreeChunk(chunk_->chunk);
    delete chunk_;
  }
}

void MusicSegment::setRepeats(int repeats) {
  // SDL_mixer takes -1 as endless looping, so negative counts become 0; 2 plays the sound three
  // times.
  repeats_ = repeats < 0 ? 0 : repeats;
}

bool MusicSegment::play() {
  return chunk_ && Mix_PlayChannel(-1, chunk_->chunk, repeats_) >= 0;
}

MusicManager::~MusicManager() {
  if (open_) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool MusicManager::initialize(int channels) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    // SDL counts subsystem starts, so a failed open gives its own back; open_ stays false and a
    // later call may try again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(channels > 0 ? channels : 1);
  open_ = true;
  return true;
}

void MusicManager::setSearchDirectory(const std::string& directory) {
  searchDirectory_ = directory;
}

std::unique_ptr<MusicSegment> MusicManager::createSegmentFromFile(const std::string& path) {
  if (!open_ || path.empty()) return nullptr;
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string resolved = findMediaFile(p);
  // A regular file in the search directory replaces findMediaFile's answer; absolute paths skip
  // this. The error_code keeps an unreadable directory from throwing.
  if (!searchDirectory_.empty() && std::filesystem::path(p).is_relative()) {
    const std::filesystem::path candidate = std::filesystem::path(searchDirectory_) / p;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) resolved = candidate.string();
  }
  Mix_Chunk* chunk = Mix_LoadWAV(resolved.c_str());
  if (!chunk) return nullptr;
  return std::unique_ptr<MusicSegment>(new MusicSegment(new MusicSegment::Chunk{chunk}));
}

}  // namespace korvelan::platform
