#pragma once
// A small interop layer with the Java side of an Android build: classes by name,
// their static fields, objects made through constructors, and method calls.
// On the desktop the Java side is emulated by a few classes written in C++
// (see DesktopJavaClasses.cpp); every step is traced as "android".
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sdk::android {

/// Our engine's Android player class; its static field "currentActivity" is the running activity.
inline constexpr const char* kPlayerClass = "org.schoolmissions.engine.GamePlayer";

class JavaObject;
/// An argument or result of a Java call: nothing (void or null), an object, a string, a number, a flag.
using JavaValue = std::variant<std::monostate, JavaObject, std::string, int64_t, bool>;

/// Handle to an object on the Java side; an empty handle is Java's null.
class JavaObject {
 public:
  JavaObject() = default;
  /// Constructs an object of `className` through its constructor taking `args` (none: the
  /// no-argument constructor). Empty, with one error line, when there is no such class.
  explicit JavaObject(const std::string& className, std::vector<JavaValue> args = {});

  /// Calls `method` with `args`; returns its result (std::monostate for void, an unknown method or null).
  JavaValue call(const std::string& method, std::vector<JavaValue> args = {}) const;
  /// call() for methods returning an object; empty when the result is not one.
  JavaObject callObject(const std::string& method, std::vector<JavaValue> args = {}) const;

  explicit operator bool() const { return instance_ != nullptr; }
  /// Class name, "" for null.
  const std::string& className() const;
  /// Number of the object on the Java side (1, 2, ...; 0 for null); each construction gets a new one.
  uint64_t id() const;
  bool operator==(const JavaObject& o) const { return instance_ == o.instance_; }

  struct Instance;
  explicit JavaObject(std::shared_ptr<Instance> instance) : instance_(std::move(instance)) {}
  const std::shared_ptr<Instance>& instance() const { return instance_; }

 private:
  std::shared_ptr<Instance> instance_;
};

/// A Java class by name, for its static fields.
class JavaClass {
 public:
  explicit JavaClass(std::string name) : name_(std::move(name)) {}
  /// The object in static field `field`; empty when the class or field does not exist.
  JavaObject getStatic(const std::string& field) const;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace sdk::android
