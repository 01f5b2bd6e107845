#pragma once
// A small read-only JSON document for the campus data. The game layer may not
// include a JSON library's header, and the campus file needs only objects,
// arrays, numbers, strings and booleans, so this reader covers exactly that.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::campus {

class JsonValue {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  /// Parses `text`; nullopt with `error` ("line L: why") when it is not well-formed JSON.
  [[nodiscard]] static std::optional<JsonValue> parse(std::string_view text, std::string& error);

  Kind kind() const { return kind_; }
  bool isObject() const { return kind_ == Kind::Object; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }

  /// Member `key` of an object, or nullptr (also when this is not an object).
  const JsonValue* find(std::string_view key) const;
  /// Elements of an array (empty for anything else).
  const std::vector<JsonValue>& items() const;
  /// Member names of an object, in file order.
  const std::vector<std::string>& keys() const { return keys_; }

  /// This value as a number, or `fallback` when it is not one.
  double number(double fallback = 0) const { return kind_ == Kind::Number ? number_ : fallback; }
  bool boolean(bool fallback = false) const { return kind_ == Kind::Bool ? bool_ : fallback; }
  /// This value as text; empty when it is not a string.
  const std::string& text() const { return text_; }

 private:
  friend class JsonParser;
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  double number_ = 0;
  std::string text_;
  std::vector<JsonValue> items_;
  std::vector<std::string> keys_;
  std::map<std::string, size_t, std::less<>> index_;  // key -> position in items_
};

}  // namespace game::campus
