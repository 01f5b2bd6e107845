#pragma once
// A class-wide list of handlers of one signature. Adding and removing replace
// the list as a whole, so a list being raised is never changed under it: a
// handler added during a raise is first called by the next raise, and one
// removed during a raise is still called by the raise in progress.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng {

/// Identifies a handler so it can be removed: the subscriber and which of its handlers.
struct HandlerKey {
  const void* owner = nullptr;
  /// The member function's pointer bytes (zero for plain handlers).
  std::array<unsigned char, 16> method{};
  bool operator==(const HandlerKey&) const = default;
};

template <class... Args>
class EventList {
 public:
  using Fn = std::function<void(Args...)>;

  /// Adds a handler identified by `key` (a second add with the same key adds it again, as a multicast would).
  void add(HandlerKey key, Fn fn) {
    auto next = std::make_shared<std::vector<Entry>>(list_ ? *list_ : std::vector<Entry>{});
    next->push_back({key, std::move(fn)});
    list_ = std::move(next);
  }
  /// Adds `(obj->*method)(args...)`, removable with remove(obj, method).
  template <class T, class M>
  void add(T* obj, M method) {
    add(keyOf(obj, method), [obj, method](Args... a) { (obj->*method)(std::forward<Args>(a)...); });
  }
  /// Removes the last handler added with `key`; unknown keys change nothing.
  void remove(HandlerKey key) {
    if (!list_) return;
    for (size_t i = list_->size(); i-- > 0;) {
      if ((*list_)[i].key == key) {
        auto next = std::make_shared<std::vector<Entry>>(*list_);
        next->erase(next->begin() + long(i));
        list_ = next->empty() ? nullptr : std::move(next);
        return;
      }
    }
  }
  template <class T, class M>
  void remove(T* obj, M method) {
    remove(keyOf(obj, method));
  }
  /// Calls every handler present when the raise began; an empty list does nothing.
  void raise(Args... args) const {
    auto snapshot = list_;
    if (!snapshot) return;
    for (auto& e : *snapshot) e.fn(args...);
  }
  bool empty() const { return !list_ || list_->empty(); }
  size_t size() const { return list_ ? list_->size() : 0; }
  void clear() { list_.reset(); }

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
  };
  template <class T, class M>
  static HandlerKey keyOf(T* obj, M method) {
    static_assert(std::is_member_function_pointer_v<M> && sizeof(M) <= sizeof(HandlerKey::method));
    HandlerKey k;
    k.owner = obj;
    std::memcpy(k.method.data(), &method, sizeof(M));
    return k;
  }
  std::shared_ptr<const std::vector<Entry>> list_;
};

}  // namespace eng
