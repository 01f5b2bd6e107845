#pragma once
// JSON documents for settings files, server answers and upload bodies. The JSON
// library stays inside Json.cpp so that nothing above the engine depends on it.
//
// A Json is a value: copies are cheap (they share the parsed nodes) and writing to
// one copy never shows in another. Reading never fails: a missing member, an index
// past the end or a value of the wrong type reads as null or as the caller's default.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

struct JsonMember;
struct JsonParseResult;

class Json {
 public:
  enum class Type { Null, Bool, Number, String, Array, Object };

  /// Documents nested deeper than this many arrays and objects are refused by `parse`,
  /// which keeps writing and freeing them off the edge of the stack.
  static constexpr size_t kMaxDepth = 512;

  /// Parses a whole document (surrounding white space allowed, nothing else after it).
  /// Never throws: malformed text, invalid UTF-8 and too deep nesting give an error.
  [[nodiscard]] static JsonParseResult parse(std::string_view text);

  /// An empty object or array, to fill with `set` and `push`.
  static Json object();
  static Json array();

  /// Null.
  Json() = default;
  Json(bool value);
  Json(double value);
  Json(const char* text);
  Json(std::string_view text);
  Json(const std::string& text) : Json(std::string_view(text)) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Json(T value) {
    if constexpr (std::is_signed_v<T>) initInteger(std::int64_t(value));
    else initUnsigned(std::uint64_t(value));
  }

  Type type() const;
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  /// Any number, integer or not.
  bool isNumber() const { return type() == Type::Number; }
  /// A number written without fraction or exponent ("3", not "3.0" or "3e0").
  bool isInteger() const;
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }

  /// Member `key` of an object; null when absent or when this is not an object.
  Json member(std::string_view key) const;
  /// Whether this is an object with a member `key` (a member whose value is null counts).
  bool contains(std::string_view key) const;
  /// Item `index` of an array; null when out of range or when this is not an array.
  Json item(size_t index) const;
  /// Number of items of an array or members of an object; 0 for anything else.
  size_t size() const;
  /// Items of an array in document order; empty for anything else.
  const std::vector<Json>& items() const;
  /// Members of an object in document (or insertion) order; empty for anything else.
  /// A key written twice keeps its first place and its last value.
  const std::vector<JsonMember>& members() const;

  /// Scalar reads: the value when it has that type, otherwise `fallback`.
  bool asBool(bool fallback = false) const;
  /// Any number, integers converted.
  double asNumber(double fallback = 0) const;
  /// Integers only (see `isInteger`), and only those that fit.
  std::int64_t asInteger(std::int64_t fallback = 0) const;
  std::string asString(std::string_view fallback = {}) const;

  /// Compact JSON text ("{"a":[1,2.5,"x"]}"), members in order. Bytes of strings that
  /// are not UTF-8 are written as U+FFFD rather than failing, so any value can be sent.
  std::string dump() const;

  /// Sets member `key` of an object (replacing its value in place when present);
  /// returns this object for chaining. Only for objects.
  Json& set(std::string_view key, Json value);
  /// Appends an item to an array; returns this array for chaining. Only for arrays.
  Json& push(Json value);

 private:
  struct Node;
  friend class JsonDocumentBuilder;

  explicit Json(std::shared_ptr<Node> node) : node_(std::move(node)) {}
  void initInteger(std::int64_t value);
  void initUnsigned(std::uint64_t value);
  /// The node, made this value's own first, since copies share nodes.
  Node& writableNode();

  std::shared_ptr<Node> node_;  // null for a null value
};

/// One member of an object.
struct JsonMember {
  std::string key;
  Json value;
};

/// What `Json::parse` gives: the document, or why the text is not one.
struct [[nodiscard]] JsonParseResult {
  /// The document; null when `error` is set.
  Json value;
  /// Empty on success, else e.g. "line 3, column 7: syntax error while parsing object key ...".
  std::string error;

  bool ok() const { return error.empty(); }
};

/// Reads an optional settings file holding one JSON object. No file: true with `doc` null (the
/// caller's defaults stand). A file that is not a JSON object: false with `error` naming the path.
[[nodiscard]] bool readOptionalJsonObjectFile(const std::string& path, Json& doc, std::string& error);

}  // namespace eng
