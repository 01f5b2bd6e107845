#include "engine/core/Json.h"

#include <cassert>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>
#include <utility>

namespace eng {

// The library's own tree keeps object members sorted, and its ordered variant finds
// keys by a linear search, which makes a hostile answer of many members take seconds
// to read. So the library only tokenises and formats scalars; the tree is ours.
struct Json::Node {
  Type type = Type::Null;
  nlohmann::json scalar;            // the value of a bool, number or string
  std::vector<Json> items;          // an array's items
  std::vector<JsonMember> members;  // an object's members, in order
  std::map<std::string, size_t, std::less<>> index;  // member key -> place in `members`

  void put(std::string key, Json value) {
    if (auto it = index.find(key); it != index.end()) {
      members[it->second].value = std::move(value);
      return;
    }
    index.emplace(key, members.size());
    members.push_back({std::move(key), std::move(value)});
  }

  static void write(const Json& value, std::string& out);
};

namespace {

const std::vector<Json> kNoItems;
const std::vector<JsonMember> kNoMembers;

/// The library's message without its exception tag: "line 1, column 5: syntax error ...".
std::string describeParseError(const std::string& what) {
  constexpr std::string_view kLead = "parse error at ";
  if (size_t at = what.find(kLead); at != std::string::npos) return what.substr(at + kLead.size());
  if (size_t tag = what.find("] "); tag != std::string::npos) return what.substr(tag + 2);
  return what;
}

}  // namespace

/// Receives the library's parse events and grows a tree of our nodes. The parser itself
/// keeps no recursion, and the depth check here bounds every later walk of the tree.
class JsonDocumentBuilder {
 public:
  Json root;
  std::string error;

  bool null() { return add(Json()); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(std::int64_t value) { return add(Json(value)); }
  bool number_unsigned(std::uint64_t value) { return add(Json(value)); }
  bool number_float(double value, const std::string&) { return add(Json(value)); }
  bool string(std::string& value) {
    auto node = std::make_shared<Json::Node>();
    node->type = Json::Type::String;
    node->scalar = std::move(value);
    return add(Json(std::move(node)));
  }
  bool binary(nlohmann::json::binary_t&) { return false; }  // JSON text has no binary values
  bool start_object(size_t) { return open(Json::Type::Object); }
  bool key(std::string& key) {
    key_ = std::move(key);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(size_t) { return open(Json::Type::Array); }
  bool end_array() { return close(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = describeParseError(e.what());
    return false;
  }

 private:
  bool add(Json value) {
    if (open_.empty()) {
      root = std::move(value);
    } else if (open_.back()->type == Json::Type::Array) {
      open_.back()->items.push_back(std::move(value));
    } else {
      open_.back()->put(std::move(key_), std::move(value));
    }
    return true;
  }
  bool open(Json::Type type) {
    if (open_.size() >= Json::kMaxDepth) {
      error = "nested deeper than " + std::to_string(Json::kMaxDepth) + " arrays and objects";
      return false;
    }
    auto node = std::make_shared<Json::Node>();
    node->type = type;
    Json::Node* filling = node.get();  // kept alive by its parent, or by `root`
    add(Json(std::move(node)));
    open_.push_back(filling);
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Json::Node*> open_;  // containers being filled, outermost first
  std::string key_;                // the key of the member whose value comes next
};

JsonParseResult Json::parse(std::string_view text) {
  JsonDocumentBuilder builder;
  try {
    if (nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return {std::move(builder.root), {}};
  } catch (const std::exception& e) {  // out of memory; the parser reports bad text through the builder
    builder.error = e.what();
  }
  if (builder.error.empty()) builder.error = "not a JSON document";
  return {Json(), std::move(builder.error)};
}

Json Json::object() {
  auto node = std::make_shared<Node>();
  node->type = Type::Object;
  return Json(std::move(node));
}

Json Json::array() {
  auto node = std::make_shared<Node>();
  node->type = Type::Array;
  return Json(std::move(node));
}

Json::Json(bool value) : node_(std::make_shared<Node>()) {
  node_->type = Type::Bool;
  node_->scalar = value;
}

Json::Json(double value) : node_(std::make_shared<Node>()) {
  node_->type = Type::Number;
  node_->scalar = value;
}

Json::Json(const char* text) : Json(std::string_view(text ? text : "")) {}

Json::Json(std::string_view text) : node_(std::make_shared<Node>()) {
  node_->type = Type::String;
  node_->scalar = std::string(text);
}

void Json::initInteger(std::int64_t value) {
  node_ = std::make_shared<Node>();
  node_->type = Type::Number;
  node_->scalar = value;
}

void Json::initUnsigned(std::uint64_t value) {
  node_ = std::make_shared<Node>();
  node_->type = Type::Number;
  node_->scalar = value;
}

Json::Type Json::type() const { return node_ ? node_->type : Type::Null; }

bool Json::isInteger() const { return isNumber() && node_->scalar.is_number_integer(); }

Json Json::member(std::string_view key) const {
  if (!isObject()) return Json();
  auto it = node_->index.find(key);
  return it == node_->index.end() ? Json() : node_->members[it->second].value;
}

bool Json::contains(std::string_view key) const { return isObject() && node_->index.find(key) != node_->index.end(); }

Json Json::item(size_t index) const { return index < items().size() ? items()[index] : Json(); }

size_t Json::size() const { return isArray() ? node_->items.size() : isObject() ? node_->members.size() : 0; }

const std::vector<Json>& Json::items() const { return isArray() ? node_->items : kNoItems; }

const std::vector<JsonMember>& Json::members() const { return isObject() ? node_->members : kNoMembers; }

bool Json::asBool(bool fallback) const { return isBool() ? node_->scalar.get<bool>() : fallback; }

double Json::asNumber(double fallback) const { return isNumber() ? node_->scalar.get<double>() : fallback; }

std::int64_t Json::asInteger(std::int64_t fallback) const {
  if (!isInteger()) return fallback;
  if (node_->scalar.is_number_unsigned() &&
      node_->scalar.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return fallback;
  return node_->scalar.get<std::int64_t>();
}

std::string Json::asString(std::string_view fallback) const {
  return isString() ? node_->scalar.get<std::string>() : std::string(fallback);
}

void Json::Node::write(const Json& value, std::string& out) {
  // The library formats scalars and keys, so numbers read back as they were written ("1.0",
  // "1e+100"); invalid UTF-8 is replaced because a body with it could not be sent at all.
  auto scalar = [&out](const nlohmann::json& v) {
    out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  const char* separator = "";
  switch (value.type()) {
    case Type::Null:
      out += "null";
      return;
    case Type::Bool:
    case Type::Number:
    case Type::String:
      scalar(value.node_->scalar);
      return;
    case Type::Array:
      out += '[';
      for (const Json& item : value.node_->items) {
        out += std::exchange(separator, ",");
        write(item, out);
      }
      out += ']';
      return;
    case Type::Object:
      out += '{';
      for (const JsonMember& m : value.node_->members) {
        out += std::exchange(separator, ",");
        scalar(nlohmann::json(m.key));
        out += ':';
        write(m.value, out);
      }
      out += '}';
      return;
  }
}

std::string Json::dump() const {
  std::string out;
  Node::write(*this, out);
  return out;
}

Json& Json::set(std::string_view key, Json value) {
  assert(isObject() && "Json::set is for objects: start from Json::object()");
  if (isObject()) writableNode().put(std::string(key), std::move(value));
  return *this;
}

Json& Json::push(Json value) {
  assert(isArray() && "Json::push is for arrays: start from Json::array()");
  if (isArray()) writableNode().items.push_back(std::move(value));
  return *this;
}

Json::Node& Json::writableNode() {
  if (node_.use_count() > 1) node_ = std::make_shared<Node>(*node_);
  return *node_;
}

bool readOptionalJsonObjectFile(const std::string& path, Json& doc, std::string& error) {
  doc = Json();
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  std::ostringstream text;
  text << in.rdbuf();
  JsonParseResult parsed = Json::parse(text.str());
  if (!parsed.value.isObject()) {
    error = path + ": not a JSON object";
    return false;
  }
  doc = std::move(parsed.value);
  return true;
}

}  // namespace eng
