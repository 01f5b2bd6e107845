/*
 * Drives the native alert, its example component and the rate-us call on a running engine and
 * judges them by what they leave behind: trace entries, the top alert popup and the opened
 * address. The tests share the fixture's engine and trace, and the popup object of the latest
 * alert stays reachable through a static field. Counts over the trace include whatever was
 * recorded earlier in the same test, unless the trace is cleared first.
 */
#include <gtest/gtest.h>

#include "game/services/ads/ZKNativeAlert.h"
#include "game/services/ads/ZKNativeAlertAndroid.h"
#include "game/services/ads/ZKNativePopup_Example.h"
#include "game/services/ads/ZKNativeRateUs.h"
#include "sdk/alert/AlertPopup.h"
#include "tests/game/services/ads/AdsFixture.h"

using namespace adstest;
using ZKNativePopup::ZKNativeAlertAndroid;

namespace {

using NativeDialogsTest = AdsFixture;

// Reduces the trace to its android entries, each as "op class member". The member is the field
// name if there is one, else the method name, else empty, which is why the "new" step in the
// expected list ends in a blank.
std::vector<std::string> bridgeSteps(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (auto& j : trace) {
    if (j["type"] != "android") continue;
    out.push_back(j["op"].get<std::string>() + " " + j["class"].get<std::string>() + " " +
                  j.value("field", j.value("method", "")));
  }
  return out;
}

TEST_F(NativeDialogsTest, BridgeTakesItsFourStepsInOrderAndShowsTheMessageUnchanged) {
  for (const std::string msg : {"Saved!  Two  spaces", ""}) {
    SCOPED_TRACE("message '" + msg + "'");
    trace.clear();
    ZKNativePopup::ZKNativeAlert::showAlertBox(msg);
    EXPECT_EQ(bridgeSteps(trace), (std::vector<std::string>{
                                      "get_static org.schoolmissions.engine.GamePlayer currentActivity",
                                      "call android.app.Activity getApplicationContext",
                                      "new com.zk.molvan.zknativepopup.ZKNativePopup ",
                                      "call com.zk.molvan.zknativepopup.ZKNativePopup showAlertBox",
                                  }));
    sdk::AlertPopup* top = sdk::AlertPopup::top(engine);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->message(), msg);
    // Taken down so that the popup found on top in the second round can only be that round's own.
    top->dismiss();
  }
}

TEST_F(NativeDialogsTest, EveryAlertMakesANewPopupObject) {
  ZKNativeAlertAndroid::showAlertBox("one");
  // Kept in a local because the next alert overwrites the static field, and the two ids must be
  // compared while both objects are held.
  sdk::android::JavaObject first = ZKNativeAlertAndroid::zkPopup;
  ZKNativeAlertAndroid::showAlertBox("two");
  ASSERT_TRUE(first);
  ASSERT_TRUE(ZKNativeAlertAndroid::zkPopup);
  EXPECT_NE(first.id(), ZKNativeAlertAndroid::zkPopup.id());
  EXPECT_EQ(ZKNativeAlertAndroid::zkPopup.className(), ZKNativeAlertAndroid::kPopupClass);
}

TEST_F(NativeDialogsTest, ExampleShowsItsFixedMessage) {
  ZKNativePopup_Example* example = nullptr;
  engine.buildObjects([&](eng::Engine& e) { example = &e.createObject("Example").addComponent<ZKNativePopup_Example>(); });
  example->showPopup();
  ASSERT_NE(sdk::AlertPopup::top(engine), nullptr);
  EXPECT_EQ(sdk::AlertPopup::top(engine)->message(), ZKNativePopup_Example::kMessage);
}

TEST_F(NativeDialogsTest, RateUsOpensTheStorePageWithNothingAfterTheIdentifier) {
  std::vector<std::string> opened;
  engine.app().setUrlOpener([&](const std::string& url) { opened.push_back(url); });
  engine.app().info().identifier = "com.zk.schoolmissions";
  ZKNativeRateUs::openNativeRateUs();
  // Comparing the whole list also catches a second opening.
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.zk.schoolmissions"}));
}

TEST_F(NativeDialogsTest, UnknownClassesAndMethodsGiveNullAndAnErrorLine) {
  sdk::android::JavaObject missing("com.example.Missing");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(sdk::android::JavaClass("com.example.Missing").getStatic("x"));
  sdk::android::JavaObject popup(ZKNativeAlertAndroid::kPopupClass);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(popup.call("noSuchMethod")));
  // Arguments of the wrong kinds show nothing.
  popup.call("showAlertBox", {std::string("not a context"), std::string("hi")});
  EXPECT_EQ(sdk::AlertPopup::top(engine), nullptr);
  size_t errors = 0;
  for (auto& j : trace) errors += j["type"] == "log" && j["level"] == "error";
  // Four failing uses, four lines: constructing the missing class, reading a static from it, the
  // unknown method, and the call with wrong arguments.
  EXPECT_EQ(errors, 4u);
}

}  // namespace
