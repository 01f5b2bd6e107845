/*
 * Turns JSON text into a tree of JsonValue by recursive descent: one cursor moves forward through
 * the text, and the next characters pick the routine for each value. The first failure travels up
 * as false to the entry point, where the reason and the line reached become the error text. Arrays
 * and objects keep their children in the same vector; an object adds its names and a map from name
 * to position.
 */
#include "game/scenes/campus/JsonValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace game::campus {

namespace {
// Nesting deeper than this is not campus data; refusing it keeps the recursion bounded.
constexpr int kMaxDepth = 64;
}  // namespace

// A friend of JsonValue, so it fills the private fields directly. It holds only a view, so the
// text must outlive it.
class JsonParser {
 public:
  explicit JsonParser(std::string_view t) : t_(t) {}

  bool document(JsonValue& out, std::string& error) {
    if (!value(out, 0)) {
      error = "line " + std::to_string(line()) + ": " + why_;
      return false;
    }
    skip();
    if (p_ != t_.size()) {
      error = "line " + std::to_string(line()) + ": text after the document";
      return false;
    }
    return true;
  }

 private:
  // Returns false so that a caller can record the reason and give up in one statement.
  bool fail(const char* why) {
    why_ = why;
    return false;
  }
  // Counted from the start of the text on demand, so the parsing itself need not track lines.
  int line() const {
    int n = 1;
    for (size_t i = 0; i < p_ && i < t_.size(); ++i) n += t_[i] == '\n';
    return n;
  }
  void skip() {
    while (p_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[p_]))) ++p_;
  }
  // Moves the cursor only on a match, so alternatives can be tried in turn from the same place.
  bool literal(std::string_view word) {
    if (t_.substr(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool value(JsonValue& v, int depth) {
    // The document is depth 0, so 65 nested arrays pass if the innermost is empty, and a 66th
    // level is refused.
    if (depth > kMaxDepth) return fail("nested too deeply");
    skip();
    if (p_ >= t_.size()) return fail("unexpected end of text");
    const char c = t_[p_];
    if (c == '{') return object(v, depth);
    if (c == '[') return array(v, depth);
    if (c == '"') {
      v.kind_ = JsonValue::Kind::String;
      return string(v.text_);
    }
    if (literal("true") || literal("false")) {
      v.kind_ = JsonValue::Kind::Bool;
      // The cursor is already past the word: "true" ends in "ue" and "false" in "se", so the last
      // two letters tell them apart.
      v.bool_ = t_[p_ - 1] == 'e' && t_[p_ - 2] == 'u';
      return true;
    }
    if (literal("null")) return true;
    return number(v);
  }

  bool number(JsonValue& v) {
    size_t end = p_;
    while (end < t_.size() && (std::isdigit(static_cast<unsigned char>(t_[end])) || t_[end] == '-' ||
                               t_[end] == '+' || t_[end] == '.' || t_[end] == 'e' || t_[end] == 'E'))
      ++end;
    double d = 0;
    auto [ptr, ec] = std::from_chars(t_.data() + p_, t_.data() + end, d);
    // The whole run must be one number: for "1-2" from_chars stops after the 1, short of `end`,
    // and the value is refused. An empty run, such as a stray letter, fails here too.
    if (ec != std::errc() || ptr != t_.data() + end || end == p_ || !std::isfinite(d)) return fail("bad value");
    p_ = end;
    v.kind_ = JsonValue::Kind::Number;
    v.number_ = d;
    return true;
  }

  bool string(std::string& out) {
    ++p_;  // opening quote
    while (p_ < t_.size()) {
      char c = t_[p_++];
      if (c == '"') return true;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
      // would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= t_.size()) break;
      char e = t_[p_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (p_ + 4 > t_.size()) return fail("short \\u escape");
          unsigned code = 0;
          auto [ptr, ec] = std::from_chars(t_.data() + p_, t_.data() + p_ + 4, code, 16);
          // All four characters must be hex digits; from_chars alone would accept "12xy" and stop
          // after two.
          if (ec != std::errc() || ptr != t_.data() + p_ + 4) return fail("bad \\u escape");
          p_ += 4;
          // Campus texts are plain; code points beyond the first plane are not needed.
          if (code < 0x80) {
            out += char(code);
          } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
          } else {
            // Three-byte UTF-8: 20AC gives E2, 82, AC.
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
          }
          break;
        }
        default: return fail("unknown escape in a string");
      }
    }
    return fail("unterminated string");
  }

  bool array(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::Array;
    ++p_;
    skip();
    if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
    for (;;) {
      JsonValue item;
      // After a comma a value must follow, so "[1,]" fails here on the bracket.
      if (!value(item, depth + 1)) return false;
      v.items_.push_back(std::move(item));
      skip();
      if (p_ < t_.size() && t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (p_ < t_.size() && t_[p_] == ']') return ++p_, true;
      return fail("expected ',' or ']'");
    }
  }

  bool object(JsonValue& v, int depth) {
    v.kind_ = JsonValue::Kind::Object;
    ++p_;
    skip();
    if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
    for (;;) {
      skip();
      if (p_ >= t_.size() || t_[p_] != '"') return fail("expected a member name");
      std::string key;
      if (!string(key)) return false;
      skip();
      if (p_ >= t_.size() || t_[p_] != ':') return fail("expected ':'");
      ++p_;
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      // A repeated name keeps its last value, as most readers do.
      if (auto it = v.index_.find(key); it != v.index_.end()) {
        v.items_[it->second] = std::move(item);
      } else {
        // The size before the push is the new item's position, so names and items stay in step:
        // {"a":1,"b":2,"a":3} ends with names a, b and items 3, 2.
        v.index_.emplace(key, v.items_.size());
        v.keys_.push_back(key);
        v.items_.push_back(std::move(item));
      }
      skip();
      if (p_ < t_.size() && t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (p_ < t_.size() && t_[p_] == '}') return ++p_, true;
      return fail("expected ',' or '}'");
    }
  }

  std::string_view t_;
  size_t p_ = 0;
  const char* why_ = "";
};

std::optional<JsonValue> JsonValue::parse(std::string_view text, std::string& error) {
  JsonValue v;
  JsonParser p(text);
  if (!p.document(v, error)) return std::nullopt;
  return v;
}

const std::vector<JsonValue>& JsonValue::items() const {
  // Static, so the returned reference stays valid; an object's member values are in `items_` too
  // but are not handed out here.
  static const std::vector<JsonValue> kNone;
  return kind_ == Kind::Array ? items_ : kNone;
}

const JsonValue* JsonValue::find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &items_[it->second];
}

}  // namespace game::campus
