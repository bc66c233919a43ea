/*
 * Drives the daily rewards window from a DailyRewardCycle. Init wires the cycle's events and the
 * buttons and starts the cycle; its answer arrives in OnInitialize, which fills the day items, may
 * open the window and starts the countdown. From then on Update refreshes the time label until a
 * reward can be claimed. Claim sends the request, and the result comes back through OnClaimPrize
 * or ShowErrorMessage. readyToClaim decides whether the label belongs to UpdateUI or to the
 * countdown.
 */
#include "frontend/daily_rewards_interface.h"

#include <cstdio>

#include "backend/backend_manager.h"
#include "cards/game.h"
#include "ui/dialog_box.h"

namespace ZelkUiFramework {

using ruvo::Game;

namespace {

// The fallback serves both a missing style and a style without a current entry.
ruvo::engine::Color Current(const std::shared_ptr<UIColorStyle>& style, ruvo::engine::Color fallback) {
  const auto* entry = style ? style->currentStyle() : nullptr;
  return entry ? entry->color : fallback;
}

bool CanClaim() {
  auto* manager = ruvo::BackendManager::instance();
  return manager && manager->CanCallBackend();
}

}  // namespace

void DailyRewardUI::Initialize(int d, const Reward& r) {
  day = d;
  reward = r;
  if (auto* o = curDayHighlight.Get()) o->SetActive(false);
  if (auto* t = textDay.Get()) t->SetText("Day " + std::to_string(day));
  // An amount below 1 shows the unit alone. An amount of 50 with unit "coins" shows "50 coins", or
  // just "50" when showRewardName is off.
  if (auto* t = textReward.Get())
    t->SetText(reward.reward >= 1 ? std::to_string(reward.reward) + (showRewardName ? " " + reward.unit : "")
                                  : reward.unit);
}

// Claimed and claimable days share the claim colour; the highlight tells them apart.
void DailyRewardUI::Refresh() {
  const bool available = state == DailyRewardState::UNCLAIMED_AVAILABLE;
  if (auto* o = curDayHighlight.Get()) o->SetActive(available);
  if (auto* image = imageRewardBackground.Get())
    image->color = state == DailyRewardState::UNCLAIMED_UNAVAILABLE
                       ? Current(colorUnclaimed, {0.3f, 0.33f, 0.4f, 1})
                       : Current(colorClaim, {0.25f, 0.7f, 0.45f, 1});
}

void DailyRewardsInterface::Awake() {
  // A cycle assigned beforehand is kept; otherwise the one on the same object is used, if there is
  // one.
  if (dailyRewards) return;
  if (auto* cycle = GetGameObject().GetComponent<DailyRewardCycle>())
    dailyRewards = cycle->HandleAs<DailyRewardCycle>();
}

std::string DailyRewardsInterface::FormatTimeLeft(std::chrono::milliseconds left) {
  // Rounds up to whole seconds, so 1 ms still shows 00:00:01 and zero appears only when the time
  // is up; negative times become zero. 3,660,001 ms gives 3661 seconds, shown as 01:01:01. Hours
  // are not wrapped into days.
  const long long total = std::max<long long>(0, (left.count() + 999) / 1000);
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

// Removes all listeners of the three buttons, including those added by other code. The countdown
// stays off until the next successful OnInitialize.
void DailyRewardsInterface::UnsubscribeAll() {
  subscriptions_.clear();
  for (auto* b : {buttonClaim.Get(), doubleRewardButton.Get(), buttonCloseReward.Get()})
    if (b) b->RemoveAllListeners();
  countdown_ = false;
}

void DailyRewardsInterface::Init(bool open) {
  // Comes first so that a repeated Init does not leave two sets of listeners, which would handle
  // one tap twice.
  UnsubscribeAll();
  // A doubled claim would be the client's word that a video was watched; the backend pays one reward.
  if (auto* b = doubleRewardButton.Get()) b->GetGameObject().SetActive(false);
  if (auto* p = panelReward.Get()) p->SetActive(false);
  auto* cycle = dailyRewards.Get();
  if (!cycle) return;
  // The position in the list decides the day: item 0 is day 1. Empty slots are skipped but still
  // use up their day.
  for (size_t i = 0; i < dailyRewardsUI.size(); ++i)
    if (auto* item = dailyRewardsUI[i].Get()) item->Initialize(int(i) + 1, cycle->GetReward(int(i) + 1));
  openRequested_ = open;
  // The callbacks hold a handle and test it before use, since the cycle or a button may call after
  // this component is gone.
  auto self = HandleAs<DailyRewardsInterface>();
  subscriptions_.push_back(cycle->onInitialize.Subscribe([self](bool error, const std::string& message) {
    if (self) self->OnInitialize(error, message);
  }));
  subscriptions_.push_back(cycle->onClaimPrize.Subscribe([self](int day, int coins) {
    if (self) self->OnClaimPrize(day, coins);
  }));
  subscriptions_.push_back(cycle->onClaimFailed.Subscribe([self] {
    if (self) self->ShowErrorMessage();
  }));
  if (auto* b = buttonClaim.Get())
    b->AddListener([self] {
      if (self) self->Claim();
    });
  if (auto* b = buttonCloseReward.Get())
    b->AddListener([self] {
      if (self) self->CloseRewardPanel();
    });
  // Last, because the subscriptions must be in place before the cycle can report its result.
  cycle->InitializeTimer();
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string&) {
  // After an error the items keep what Init gave them, and openRequested_ stays set for a later
  // success.
  if (error) return;
  auto* cycle = dailyRewards.Get();
  // Items may have been initialised with the game's own list: the backend's is the one that pays.
  for (size_t i = 0; i < dailyRewardsUI.size(); ++i)
    if (auto* item = dailyRewardsUI[i].Get()) item->Initialize(int(i) + 1, cycle->GetReward(int(i) + 1));
  UpdateUI();
  // The exchange uses up the request, so it opens the window once. It is evaluated only when
  // neither keepOpen nor an available reward has already decided to open.
  if ((cycle->keepOpen || cycle->availableReward > 0 || std::exchange(openRequested_, false)) && showWindow)
    showWindow();
  CheckTimeDifference();
  countdown_ = true;
}

void DailyRewardsInterface::Update() {
  if (countdown_) CheckTimeDifference();
}

// Derives each item's state from the cycle. With lastReward 3 and availableReward 4, days 1 to 3
// are claimed, day 4 is available and later days are not yet. With availableReward 0, day 4 is
// unavailable as well.
void DailyRewardsInterface::UpdateUI() {
  auto* cycle = dailyRewards.Get();
  if (!cycle) return;
  bool claimable = false;
  for (const auto& ref : dailyRewardsUI) {
    auto* item = ref.Get();
    if (!item) continue;
    item->state = item->day == cycle->availableReward ? DailyRewardState::UNCLAIMED_AVAILABLE
                  : cycle->lastReward < item->day     ? DailyRewardState::UNCLAIMED_UNAVAILABLE
                                                      : DailyRewardState::CLAIMED;
    // After the seventh day the cycle starts again: the earlier days are not claimed in the new round.
    if (cycle->availableReward == 1 && item->day > 1) item->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
    claimable = claimable || item->state == DailyRewardState::UNCLAIMED_AVAILABLE;
    item->Refresh();
  }
  // Hidden while a request is running, even if a day is claimable, so that the player cannot send
  // a second one.
  if (auto* b = buttonClaim.Get()) b->GetGameObject().SetActive(claimable && !cycle->busy());
  if (claimable)
    if (auto* t = textTimeDue.Get()) t->SetText(Game::GetLocTxt(LKeys::CANCLAIM));
  readyToClaim = claimable;
}

void DailyRewardsInterface::CheckTimeDifference() {
  auto* cycle = dailyRewards.Get();
  // While a reward is claimable the label says so, and the countdown must not overwrite it.
  if (readyToClaim || !cycle) return;
  const auto left = cycle->GetTimeDifference();
  if (left.count() <= 0) {
    // Due by the device's clock: the backend, whose clock decides, is asked; until it answers the label
    // waits at zero.
    if (!cycle->busy()) cycle->CheckRewards();
    if (auto* t = textTimeDue.Get())
      t->SetText(Game::GetLocTxt(LKeys::COMEBACKIN) + " 00:00:00 " + Game::GetLocTxt(LKeys::FORNXTREWARD));
    return;
  }
  if (auto* t = textTimeDue.Get())
    t->SetText(Game::GetLocTxt(LKeys::COMEBACKIN) + " " + FormatTimeLeft(left) + " " +
               Game::GetLocTxt(LKeys::FORNXTREWARD));
}

void DailyRewardsInterface::Claim() {
  // Tells the player why nothing happens, whereas a tap during a running request is silently
  // dropped below.
  if (!CanClaim()) return ShowErrorMessage();
  auto* cycle = dailyRewards.Get();
  if (!cycle || cycle->busy()) return;
  cycle->ClaimPrize();
  readyToClaim = false;
  // After ClaimPrize, so that the button is hidden if the cycle is now busy. This also works out
  // readyToClaim afresh from availableReward.
  UpdateUI();
}

void DailyRewardsInterface::OnClaimPrize(int, int coins) {
  if (auto* p = panelReward.Get()) p->SetActive(true);
  // Without a positive amount the text names the coins but no number; with 50 the number stands
  // between the two localised words.
  if (auto* t = textReward.Get())
    t->SetText(coins <= 0 ? Game::GetLocTxt(LKeys::YOUGOT) + " " + Game::GetLocTxt(LKeys::COINS) + "!"
                          : Game::GetLocTxt(LKeys::YOUGOT) + " " + std::to_string(coins) + " " +
                                Game::GetLocTxt(LKeys::COINS) + "!");
  UpdateUI();
  // Puts the time to the next reward on the label at once, unless another day is claimable.
  CheckTimeDifference();
}

void DailyRewardsInterface::CloseRewardPanel() {
  if (auto* p = panelReward.Get()) p->SetActive(false);
  auto* cycle = dailyRewards.Get();
  // With keepOpen the window returns with its subscriptions intact. Otherwise everything is
  // disconnected, and Init has to run again before the window reacts to the cycle or its buttons.
  if (cycle && cycle->keepOpen) {
    if (showWindow) showWindow();
    return;
  }
  UnsubscribeAll();
  if (closeWindow) closeWindow();
}

void DailyRewardsInterface::ShowErrorMessage() {
  auto* manager = ruvo::BackendManager::instance();
  // The first matching reason wins: no login, then no connection, then the general message. A
  // player who is both logged out and offline is told about the login.
  const LKeys body = !manager || !manager->loggedInToCurrentSession ? LKeys::NOTLOGGEDINMESSAGE
                     : !Game::isConnectedToInternet()               ? LKeys::CHECKCONNECTION
                                                                    : LKeys::SOMETHINGWENTWRONG;
  auto self = HandleAs<DailyRewardsInterface>();
  ::DialogBox::Show(Game::GetLocTxt(LKeys::ALERT), Game::GetLocTxt(body), Game::GetLocTxt(LKeys::OK),
                    [self](bool, bool) {
                      // Whatever the answer, the rewards window is shown again after the dialog.
                      if (self && self->showWindow) self->showWindow();
                    });
}

}  // namespace ZelkUiFramework
