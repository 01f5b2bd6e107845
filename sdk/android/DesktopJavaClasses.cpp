// The Java side as the desktop build sees it: the player's activity, its
// application context, and the publisher's native popup class, which shows its
// message in the game's own alert popup.
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/alert/AlertPopup.h"
#include "sdk/android/JavaRuntime.h"

namespace sdk::android {

namespace {

constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kContextClass = "android.content.Context";
constexpr const char* kPopupClass = "com.zk.molvan.zknativepopup.ZKNativePopup";

const std::map<std::string, JavaClassDef>& classes() {
  static const std::map<std::string, JavaClassDef> table = [] {
    std::map<std::string, JavaClassDef> t;
    // One activity and one context for the run, as on a device.
    t[kPlayerClass].statics["currentActivity"] = [] {
      static JavaObject activity = newJavaInstance(kActivityClass);
      return activity;
    };
    t[kActivityClass].methods["getApplicationContext"] = [](const JavaObject&, const std::vector<JavaValue>&) {
      static JavaObject context = newJavaInstance(kContextClass);
      return JavaValue(context);
    };
    t[kContextClass];
    t[kPopupClass].construct = [](JavaObject&, const std::vector<JavaValue>&) {};
    t[kPopupClass].methods["showAlertBox"] = [](const JavaObject&, const std::vector<JavaValue>& args) {
      const JavaObject* context = args.size() == 2 ? std::get_if<JavaObject>(&args[0]) : nullptr;
      const std::string* message = args.size() == 2 ? std::get_if<std::string>(&args[1]) : nullptr;
      if (!context || !*context || context->className() != kContextClass || !message) {
        eng::logError("Android bridge: showAlertBox takes (Context, String)");
        return JavaValue{};
      }
      if (eng::Engine* e = eng::Engine::active()) AlertPopup::Show(*e, "Alert", *message);
      return JavaValue{};
    };
    return t;
  }();
  return table;
}

}  // namespace

const JavaClassDef* findJavaClass(const std::string& name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

}  // namespace sdk::android
