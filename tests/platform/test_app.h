// A small application for the drawing tests: a hidden window of a fixed size, errors kept off
// the screen, every hook call recorded, and each hook replaceable by a test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/application.h"

namespace korvelan::platform::testing {

// The base class drives the hooks; each override notes its name and then runs the test's function,
// if one is set. Tests read the order of events from calls and inject failures through the
// functions.
class TestApp : public ApplicationBase {
 public:
  explicit TestApp(int width = 320, int height = 240) {
    windowTitle_ = "Korvelan2 test";
    creationWidth_ = width;
    creationHeight_ = height;
    hiddenWindow_ = true;
    vsync_ = false;
    setQuietErrors(true);
  }

  std::vector<std::string> calls;
  // An empty function means the hook succeeds with Ok.
  std::function<AppResult()> onInitDeviceObjects, onRestore, onRender, onInvalidate, onDelete,
      onFinalCleanup;
  std::function<bool(const AppEvent&)> onMessage;
  std::function<bool()> onInputPending;

  using ApplicationBase::accelerators_;

 protected:
  // This hook and frameMove are recorded but cannot be replaced.
  AppResult oneTimeInit() override { return record("oneTimeInit", nullptr); }
  AppResult initDeviceObjects() override {
    return record("initDeviceObjects", onInitDeviceObjects);
  }
  AppResult restoreDeviceObjects() override { return record("restoreDeviceObjects", onRestore); }
  AppResult frameMove() override { return record("frameMove", nullptr); }
  AppResult render() override { return record("render", onRender); }
  AppResult invalidateDeviceObjects() override {
    return record("invalidateDeviceObjects", onInvalidate);
  }
  AppResult deleteDeviceObjects() override { return record("deleteDeviceObjects", onDelete); }
  AppResult finalCleanup() override { return record("finalCleanup", onFinalCleanup); }
  bool handleMessage(const AppEvent& event) override {
    // Returning true ends the handling here; false, or no function, passes the event on to the
    // base class.
    if (onMessage && onMessage(event)) return true;
    return ApplicationBase::handleMessage(event);
  }
  // Without a function, no input is ever pending.
  bool inputPending() const override { return onInputPending && onInputPending(); }

 private:
  AppResult record(const char* name, const std::function<AppResult()>& hook) {
    // The name is stored before the hook runs, so a failing hook is still listed, ahead of any
    // calls it causes.
    calls.emplace_back(name);
    return hook ? hook() : AppResult::Ok;
  }
};

}  // namespace korvelan::platform::testing
