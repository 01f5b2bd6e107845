/*
 * Resolves Java class, method and static field names against the table behind findJavaClass and
 * runs the C++ function found there. Copies of a handle share one instance, so they compare equal
 * and report the same id. A failed lookup logs an error and yields an empty handle or value, so
 * callers test the result.
 */
#include "sdk/android/JavaObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/android/JavaRuntime.h"

namespace sdk::android {

namespace {

// Starts at 1 because id() reports 0 for a null handle.
uint64_t g_nextId = 1;

// With no active engine the step goes untraced and the operation itself carries on.
void traceStep(std::initializer_list<eng::TraceField> fields) {
  if (eng::Engine* e = eng::Engine::active()) e->trace().emit("android", fields);
}

}  // namespace

JavaObject newJavaInstance(const std::string& className) {
  auto inst = std::make_shared<JavaObject::Instance>();
  inst->className = className;
  inst->id = g_nextId++;
  return JavaObject(std::move(inst));
}

JavaObject::JavaObject(const std::string& className, std::vector<JavaValue> args) {
  traceStep({{"op", "new"}, {"class", className}});
  const JavaClassDef* def = findJavaClass(className);
  if (!def) {
    eng::logError("Android bridge: no class " + className);
    return;
  }
  JavaObject made = newJavaInstance(className);
  // The instance already exists here, so the constructor can work on it through `self`; a class
  // without a construct function still gets an object.
  if (def->construct) def->construct(made, args);
  instance_ = made.instance_;
}

const std::string& JavaObject::className() const {
  // Static, so the returned reference stays valid for a null handle.
  static const std::string none;
  return instance_ ? instance_->className : none;
}

uint64_t JavaObject::id() const { return instance_ ? instance_->id : 0; }

JavaValue JavaObject::call(const std::string& method, std::vector<JavaValue> args) const {
  if (!instance_) {
    eng::logError("Android bridge: " + method + " called on null");
    return {};
  }
  traceStep({{"op", "call"}, {"class", instance_->className}, {"method", method}, {"object", int64_t(instance_->id)}});
  const JavaClassDef* def = findJavaClass(instance_->className);
  // The placeholder iterator only gives both branches one type; `!def` is tested first, so it is
  // never compared.
  auto it = def ? def->methods.find(method) : decltype(def->methods)::const_iterator{};
  if (!def || it == def->methods.end()) {
    eng::logError("Android bridge: " + instance_->className + " has no method " + method);
    return {};
  }
  return it->second(*this, args);
}

JavaObject JavaObject::callObject(const std::string& method, std::vector<JavaValue> args) const {
  JavaValue v = call(method, std::move(args));
  if (auto* o = std::get_if<JavaObject>(&v)) return *o;
  return {};
}

JavaObject JavaClass::getStatic(const std::string& field) const {
  traceStep({{"op", "get_static"}, {"class", name_}, {"field", field}});
  const JavaClassDef* def = findJavaClass(name_);
  auto it = def ? def->statics.find(field) : decltype(def->statics)::const_iterator{};
  if (!def || it == def->statics.end()) {
    eng::logError("Android bridge: no static field " + name_ + "." + field);
    return {};
  }
  // The function runs at each read, so a stable object such as currentActivity depends on the
  // function keeping it.
  return it->second();
}

}  // namespace sdk::android
