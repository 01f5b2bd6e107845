#include "game/level/GTGamePlayManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/core/GTSoundManager.h"
#include "game/level/GuardGrab.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace {

// Analytics and the console count levels from 1.
std::string levelEventName(const char* suffix) {
  // Index 4 with "_Play" gives "Level_No_5_Play".
  return "Level_No_" + std::to_string(GTSessionManager::_selectedLvl + 1) + suffix;
}

void playSound(GTSoundManager::SoundName name) {
  if (auto* s = GTSoundManager::instance_.get()) s->PlayMusic(name);
}

void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}

// These are zero-based indexes, so they mean the 3rd, 6th, 10th and 15th levels.
bool isRateUsLevel(int level) { return level == 2 || level == 5 || level == 9 || level == 14; }

// Zero-based as well: the twentieth level.
constexpr int kLastLevel = 19;

}  // namespace

VELevelParameters* GTGamePlayManager::currentLevel() const { return _currentLevelScript.get(); }

void GTGamePlayManager::onEnable() {
  setActive(environment, true);
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent(levelEventName("_Play"));
  GTGamePlayUIManager::OnStartGame.add(this, &GTGamePlayManager::GTGamePlayUIManager_OnStartGame);
  VEPlayerTriggerHandler::onPlayerRached.add(this, &GTGamePlayManager::PlayerTriggerHandler_onPlayerRached);
  VECarTriggerHandler::onCarReached.add(this, &GTGamePlayManager::CarTriggerHandler_onCarReached);
}

void GTGamePlayManager::onDisable() {
  // The events are static and can outlive this object, so each add in onEnable needs its matching
  // remove here.
  GTGamePlayUIManager::OnStartGame.remove(this, &GTGamePlayManager::GTGamePlayUIManager_OnStartGame);
  VEPlayerTriggerHandler::onPlayerRached.remove(this, &GTGamePlayManager::PlayerTriggerHandler_onPlayerRached);
  VECarTriggerHandler::onCarReached.remove(this, &GTGamePlayManager::CarTriggerHandler_onCarReached);
}

void GTGamePlayManager::start() {
  if (GTGamePlayUIManager* ui = _gpUIManager.get()) ui->ShowBanner();
  if (auto* c = CrossPromoClientController::Instance()) c->HideIcons();
}

// ---- level start

void GTGamePlayManager::GTGamePlayUIManager_OnStartGame() {
  // Both endings leave the time scale at 0, so a new start has to set it running again.
  engine().setTimeScale(1);
  playSound(GTSoundManager::SoundName::GPMusic);
  // Must come before the index is read: in test mode levelNo replaces the selection, and the
  // unlocking and event names at the end follow it too.
  if (testLevel) GTSessionManager::_selectedLvl = levelNo;
  const int level = GTSessionManager::_selectedLvl;
  if (level != 0) setActive(schoolBag, false);

  // An index outside the list gives null, as an empty entry does, and both end in the error below.
  eng::Object* levelObject =
      level >= 0 && size_t(level) < _levelsParms.size() ? _levelsParms[size_t(level)].get() : nullptr;
  VELevelParameters* params = levelObject ? levelObject->getComponent<VELevelParameters>() : nullptr;
  if (!params) {
    // The scene must hold one level object with a descriptor per level; without it there is
    // nothing to play, and going on would only fail later in a less obvious place.
    engine().log().error("GTGamePlayManager: level " + std::to_string(level) +
                         " has no level object with a VELevelParameters; the level cannot start");
    return;
  }
  levelObject->setActive(true);
  _currentLevelScript = params;

  if (eng::Object* character = params->_character.get()) {
    // A level may bring its own character; otherwise the one already in _TPPlayer is placed.
    _TPPlayer = character;
    character->setActive(true);
  }
  eng::Object* player = _TPPlayer.get();
  if (eng::Object* place = params->_playerPos.get(); place && player) {
    player->setPosition(place->position());
    player->setRotation(place->rotation());
  }
}

// ---- destination reached

bool GTGamePlayManager::BeginLevelEnd() {
  // The first arrival claims the ending and gets true. If player and car both arrive, or an
  // arrival follows a failure, the later caller gets false and must do nothing.
  if (_levelEnded) return false;
  _levelEnded = true;
  // Ends the countdown loop, which checks this flag before and after each wait.
  _timerFlag = false;
  return true;
}

void GTGamePlayManager::PlayerTriggerHandler_onPlayerRached() {
  if (!BeginLevelEnd()) return;
  VELevelParameters* level = _currentLevelScript.get();
  if (!level || !level->_haveCutScene) {
    startCoroutine(ShowLevelCmpltCR());
    return;
  }
  // The cut-scene brings its own cameras; the interface and the on-foot view step aside.
  if (GTGamePlayUIManager* ui = _gpUIManager.get()) ui->object().setActive(false);
  if (eng::Camera* cam = eng::Camera::main()) cam->setEnabled(false);
  setActive(level->_cutScene, true);
  startCoroutine(CutSceneEndCR(level->cutSceneTime));
}

void GTGamePlayManager::CarTriggerHandler_onCarReached() {
  if (!BeginLevelEnd()) return;
  VELevelParameters* level = _currentLevelScript.get();
  if (!level || !level->_haveCutScene) {
    startCoroutine(ShowLevelCmpltCR());
    return;
  }
  // Here the car state is disabled instead of the main camera, and the interface stays up during
  // the cut-scene.
  if (SwitchState* s = SwitchState::instance.get()) s->disable(SwitchState::car);
  setActive(level->_cutScene, true);
  startCoroutine(CutSceneEndCR(level->cutSceneTime));
}

eng::Task GTGamePlayManager::ShowLevelCmpltCR() {
  co_await eng::WaitForSeconds(1);
  ShowLevelComplete();
}

eng::Task GTGamePlayManager::CutSceneEndCR(int cutSceneTime) {
  co_await eng::WaitForSeconds(double(cutSceneTime));
  // An on-foot arrival switched the interface off for the cut-scene; after a car arrival this
  // changes nothing that this class did.
  if (GTGamePlayUIManager* ui = _gpUIManager.get()) ui->object().setActive(true);
  ShowLevelComplete();
}

// ---- the two endings

void GTGamePlayManager::ShowLevelComplete() {
  engine().setTimeScale(0);
  playSound(GTSoundManager::SoundName::GameCmpltSFX);
  if (VELevelParameters* level = VELevelParameters::instance.get()) setActive(level->_guardForChasing, false);
  if (auto* ads = ZKAdsManager::Instance()) ads->ShowInterstitial(PlaceholderName::Level_Complete);
  if (auto* a = ZKAnalyticsManager::Instance()) {
    // Built before _selectedLvl is raised further down, so the name carries the level just
    // finished.
    const std::string name = levelEventName("_Complete");
    a->LogEvent(name);
    engine().log().info(name);
    a->LogEvent(ZKAnalyticsEvent::LevelComplete, GTSessionManager::_selectedLvl + 1);
  }

  // Only finishing the highest unlocked level unlocks another; replays change nothing.
  eng::Prefs& prefs = engine().prefs();
  // The stored value is an index like _selectedLvl: with 4 unlocked, finishing index 4 stores 5.
  const int unlocked = GTConstants::MaxUnlockedLvl();
  if (unlocked == GTSessionManager::_selectedLvl) prefs.setInt(GTConstants::kKEYMaxUnlockedLvl, unlocked + 1);

  GTGamePlayUIManager* ui = _gpUIManager.get();
  if (isRateUsLevel(GTSessionManager::_selectedLvl) && ui) setActive(ui->_RateUsScreen, true);
  // From here on the selection means the next level, so whatever needs the finished one has to
  // stay above. It moves on even when there is no interface to show.
  GTSessionManager::_selectedLvl += 1;
  if (!ui) return;
  setActive(ui->_mainUI, false);
  ui->ShowNativeAds();
  setActive(ui->_LevelCompltScreen, true);
  // Compared after the increment: finishing index 19 makes the selection 20.
  if (GTSessionManager::_selectedLvl == kLastLevel + 1) {
    // There is no level after the last one: its dialog offers no "next".
    eng::Object* dialog = ui->_LevelCompltScreen.get();
    eng::Object* panel = dialog ? dialog->childAt(0) : nullptr;
    // The button is found by position, as the second child of the dialog's first child, so
    // reordering the dialog in the scene would hide something else.
    if (eng::Object* next = panel ? panel->childAt(1) : nullptr) next->setActive(false);
  }
}

void GTGamePlayManager::TimeOverGameOver() {
  if (_levelEnded) return;
  _levelEnded = true;
  // A guard that caught the player is seen to grab first: the sound, the ad and the dialog would
  // otherwise cover the one moment that says why the level was lost.
  VELevelParameters* level = VELevelParameters::instance.get();
  eng::Object* guard = level ? level->_guardForChasing.get() : nullptr;
  auto* grab = guard && guard->activeInHierarchy() ? guard->getComponent<game::GuardGrab>() : nullptr;
  if (eng::Object* player = _TPPlayer.get(); grab && player && grab->begin(*player)) {
    _catching = grab;
    startCoroutine(GameOverAfterGrabCR());
    return;
  }
  ShowLevelFailed();
}

eng::Task GTGamePlayManager::GameOverAfterGrabCR() {
  // Only `this` in the condition: GCC 12 frees other captures of a co_await temporary twice.
  co_await eng::WaitUntil([this] { return !_catching || _catching->over(); });
  ShowLevelFailed();
}

void GTGamePlayManager::ShowLevelFailed() {
  engine().setTimeScale(0);
  playSound(GTSoundManager::SoundName::GameOverSFX);
  if (auto* ads = ZKAdsManager::Instance()) ads->ShowInterstitial(PlaceholderName::Game_Over);
  if (auto* a = ZKAnalyticsManager::Instance()) {
    const std::string name = levelEventName("_Fail");
    a->LogEvent(name);
    engine().log().info(name);
  }
  GTGamePlayUIManager* ui = _gpUIManager.get();
  if (!ui) return;
  setActive(ui->_LevelFailScreen, true);
  ui->HideBanner();
  ui->ShowNativeAds();
}

// ---- optional countdown

void GTGamePlayManager::StartLevelTimer(int32_t seconds) {
  // The clock fails the level on reaching exactly 0; from 0 or below it would never stop.
  if (seconds <= 0) return;
  _timerCurrentValue = seconds;
  // The loop runs only while _timerFlag is set, and this method does not set it: once an arrival
  // has cleared the flag, a new countdown ends at once.
  startCoroutine(LevelTimerCR());
}

eng::Task GTGamePlayManager::LevelTimerCR() {
  while (_timerFlag) {
    co_await eng::WaitForSeconds(1);
    // A destination reached during the last second wins over the clock.
    if (!_timerFlag) break;
    // Starting from 3, the interface is given 2, 1 and 0, one second apart, and the level fails
    // together with the 0.
    _timerCurrentValue -= 1;
    if (GTGamePlayUIManager* ui = _gpUIManager.get()) ui->updateTimeUI(_timerCurrentValue);
    if (_timerCurrentValue == 0) {
      // Cleared so that the loop ends after this pass instead of counting on below 0.
      _timerFlag = false;
      TimeOverGameOver();
    }
  }
}
