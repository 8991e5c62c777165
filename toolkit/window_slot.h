#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "toolkit/window_setup.h"

namespace toolkit {

// Holds the one instance of a window kind: made on first use, shown modeless, and made
// anew only after it was deleted.
template <class Window>
class WindowSlot {
 public:
  explicit WindowSlot(std::function<Window*()> make) : make_(std::move(make)) {}
  ~WindowSlot() { delete window_.data(); }
  WindowSlot(const WindowSlot&) = delete;
  WindowSlot& operator=(const WindowSlot&) = delete;

  // Returns the window, making it first if there is none.
  Window& window() {
    if (!window_) window_ = make_();
    return *window_;
  }

  // Returns the window if it exists, else nullptr.
  Window* existing() const { return window_.data(); }

  // Shows the window modeless and brings it to the front.
  Window& show() {
    Window& shown = window();
    showModeless(&shown);
    return shown;
  }

 private:
  std::function<Window*()> make_;
  QPointer<Window> window_;
};

}  // namespace toolkit
