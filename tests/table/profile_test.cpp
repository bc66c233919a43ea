/*
 * Checks one seat widget on a headless engine: bet and action text, badges that hide themselves as
 * the harness clock advances, and the mute state of voice chat. The fixture puts a new Profile on
 * a fresh object before each of its tests, which then read the widget's members directly. A
 * separate test drives a Draggable through begin, drag and end calls and follows its anchored
 * position and static events.
 */
#include "table/profile.h"

#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_ = harness_.GetEngine().CreateObject("p")->AddComponent<Profile>();
    profile_->buildParts(1);
  }
  engine::Harness harness_;
  Profile* profile_ = nullptr;
};

TEST_F(ProfileTest, BetTextAndAnimationsByCardType) {
  profile_->updateBetText(100);
  EXPECT_EQ(profile_->betText(), "-100");
  const std::pair<CardType, const char*> cases[] = {
      {CardType::Skip, "skip"}, {CardType::Plus2, "plus_two"}, {CardType::WildPlus4, "plus_four"},
      {CardType::Normal, ""},   {CardType::Reverse, ""},       {CardType::Wild, ""}};
  for (const auto& [type, seq] : cases) {
    // The three animated types come first, so the empty results after them also show that an
    // earlier sequence does not linger.
    profile_->showActionAnim(type);
    EXPECT_EQ(profile_->actionSequence(), seq);
  }
  EXPECT_EQ(profile_->mTimer->mId, 1);
}

TEST_F(ProfileTest, BadgesHideOnTheirOwnSchedule) {
  profile_->showPass();
  profile_->showBetAnim();
  EXPECT_TRUE(isShown(profile_->mPassUI));
  // Both badges start together. The pass marker is gone by 1.05 s, the bet badge only by 1.05 +
  // 0.3 = 1.35 s.
  harness_.Advance(1.05);
  EXPECT_FALSE(isShown(profile_->mPassUI));
  EXPECT_TRUE(isShown(profile_->mBetUI));
  harness_.Advance(0.3);
  EXPECT_FALSE(isShown(profile_->mBetUI));
  profile_->showChatText("hi");
  harness_.Advance(3.9);
  EXPECT_TRUE(isShown(profile_->mChatPop));
  harness_.Advance(0.2);
  EXPECT_FALSE(isShown(profile_->mChatPop));
}

TEST_F(ProfileTest, MutedSeatNeverShowsSpeechAndToggleNeedsAParticipant) {
  std::vector<std::pair<bool, std::string>> raised;
  auto sub = Profile::onToggleVoiceChat.Subscribe([&](bool m, const std::string& n) {
    raised.push_back({m, n});
  });
  profile_->enableVoiceChat();
  // Without a cached participant the toggle still mutes the widget but raises no event.
  profile_->onVoiceChatToggle();
  EXPECT_TRUE(profile_->mIsVoiceMuteOn);
  EXPECT_TRUE(isShown(profile_->mVoiceMuteUi));
  EXPECT_TRUE(raised.empty());
  profile_->updateViceRange(true);
  EXPECT_FALSE(isShown(profile_->mVoiceRangeUi));
  profile_->cacheVoiceParticipant("acct");
  // The second toggle unmutes, and the event carries the new state (false) with the cached name.
  profile_->onVoiceChatToggle();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0], (std::pair<bool, std::string>{false, "acct"}));
  profile_->updateViceRange(true);
  EXPECT_TRUE(isShown(profile_->mVoiceRangeUi));
}

}  // namespace
}  // namespace ruvo

#include "table/draggable.h"

namespace ruvo {
namespace {

TEST(DraggableTest, FollowsATenthThenEightTenths) {
  engine::Harness h;
  auto* o = h.GetEngine().CreateObject("card");
  o->GetTransform().MakeRect();
  auto* d = o->AddComponent<Draggable>();
  int begins = 0, drags = 0, ends = 0;
  auto a = Draggable::onDragBegin.Subscribe([&](Card*) { ++begins; });
  auto b = Draggable::onCardDrag.Subscribe([&](Card*) { ++drags; });
  auto c = Draggable::onDragComplete.Subscribe([&](Card*) { ++ends; });
  // The first move covers a tenth of the way: 0.1 * 100 = 10.
  d->OnBeginDrag({100, 0});
  EXPECT_FLOAT_EQ(o->GetTransform().AnchoredPosition().x, 10);
  // Later moves cover eight tenths of what remains: x = 10 + 0.8 * (110 - 10) = 90 and y = 0.8 *
  // 50 = 40.
  d->OnDrag({110, 50});
  EXPECT_FLOAT_EQ(o->GetTransform().AnchoredPosition().x, 90);
  EXPECT_FLOAT_EQ(o->GetTransform().AnchoredPosition().y, 40);
  d->OnEndDrag();
  d->disableDrag();
  d->OnBeginDrag({0, 0});
  d->OnDrag({0, 0});
  EXPECT_FLOAT_EQ(o->GetTransform().AnchoredPosition().x, 90);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace ruvo
