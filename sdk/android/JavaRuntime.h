#pragma once
// The emulated Java side used on the desktop: a table of classes written in C++.
// Internal to sdk/android; JavaObject and JavaClass are the interface.
#include <functional>
#include <map>
#include <string>

#include "sdk/android/JavaObject.h"

namespace sdk::android {

struct JavaObject::Instance {
  std::string className;
  uint64_t id = 0;
};

struct JavaClassDef {
  std::function<void(JavaObject& self, const std::vector<JavaValue>& args)> construct;
  std::map<std::string, std::function<JavaObject()>> statics;
  std::map<std::string, std::function<JavaValue(const JavaObject& self, const std::vector<JavaValue>& args)>> methods;
};

/// The class named `name`, or nullptr.
const JavaClassDef* findJavaClass(const std::string& name);
/// A new instance of `className` (no constructor run).
JavaObject newJavaInstance(const std::string& className);

}  // namespace sdk::android
