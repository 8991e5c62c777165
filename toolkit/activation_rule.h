#pragma once

namespace toolkit {

// Decides which activations of the program's windows count as an activation event: a
// window's first showing, and each time activation moves to it from another window of
// the program. Coming back from another application, or from a message box or dialog
// (which are not among the program's windows), is not an activation event.
class ActivationRule {
 public:
  // One of the program's windows became active; returns true when that is an activation event.
  bool windowActivated(const void* window) {
    const bool moved = window != lastActive_;
    lastActive_ = window;
    return moved;
  }

  // One of the program's windows was hidden; its next showing is a first showing again.
  void windowHidden(const void* window) {
    if (window == lastActive_) lastActive_ = nullptr;
  }

 private:
  const void* lastActive_ = nullptr;
};

}  // namespace toolkit
