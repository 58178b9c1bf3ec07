// What the game commands ask of the scene: the camera, the lighting, the menu and the renderer's
// animation progress. The application implements it; a Game without one uses the do-nothing
// presentation below, so the game logic runs headless (tests, tools).
//
// Every call comes from the interface thread (the commands and the arrival), never
// from the worker.
#pragma once

namespace korvelan {

class GamePresentation {
 public:
  virtual ~GamePresentation() = default;

  // The moving and captured pieces start again from their squares.
  virtual void resetAnimationProgress() {}
  // The camera's distance from the board (23.5 in play, 22 in the title demo).
  virtual void setCameraDistance(float /*distance*/) {}
  // The view transform is built again from the camera.
  virtual void refreshView() {}
  // The lighting of a game in play replaces the title demo's.
  virtual void useGameLighting() {}
  // The in-view menu closes.
  virtual void hideMenu() {}
  // The board's turn and tilt go back to 0.
  virtual void resetCameraAngles() {}
};

// The presentation of a Game that has none.
inline GamePresentation& noPresentation() {
  static GamePresentation none;
  return none;
}

}  // namespace korvelan
