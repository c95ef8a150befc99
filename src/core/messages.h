// The engine's own message queue, filled from the platform's events. Waits
// take one message a pass; messages can be removed by kind and posted.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace zephel::core {

enum class MessageKind : std::uint8_t {
  LButtonDown, LButtonUp, RButtonDown, RButtonUp, MButtonDown, MButtonUp,
  MouseMove, Wheel, KeyDown, KeyUp, Char, Close, Command, Timer, Activate, Paint,
  // A character typed that has no CP932 form (key: its code point); only
  // text fields look at it, to refuse it aloud instead of typing '?'.
  ForeignChar,
};

struct Message {
  MessageKind kind = MessageKind::Paint;
  int x = 0, y = 0;        // pointer messages: screen coordinates
  int key = 0;             // KeyDown/KeyUp: virtual key; Char: the byte; Command: id
  int wheel = 0;           // Wheel: > 0 away from the user
  bool alt = false, ctrl = false, shift = false;
  std::string text;        // Char: the character (CP932 bytes)
};

class MessageQueue {
 public:
  void post(Message m) { queue_.push_back(std::move(m)); }
  bool empty() const { return queue_.empty(); }
  bool take(Message& out) {
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }
  // Removes the first pending message of this kind; true if there was one.
  bool remove_first(MessageKind kind) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
      if (it->kind == kind) { queue_.erase(it); return true; }
    return false;
  }
  void remove_all(MessageKind kind) {
    std::erase_if(queue_, [kind](const Message& m) { return m.kind == kind; });
  }
  void clear() { queue_.clear(); }

 private:
  std::deque<Message> queue_;
};

}  // namespace zephel::core
