// Widgets: the button's press and click rules, the disabled look, the text size rule per language,
// localised labels on a language switch, the image override and the animator's random durations.
#include <memory>

#include "platform/canvas/image.h"
#include "platform/canvas/text.h"
#include "ui/ui_animation.h"
#include "ui/ui_build.h"
#include "ui/ui_button.h"
#include "ui/ui_image.h"
#include "ui/ui_text.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using namespace ZelkUiFramework;
using engine::PointerEvent;

// Builds one styled button with a label, an icon and a tagged badge under the fixture's canvas.
// Tests drive it through Pointer() and read the result from clicks, the image colour and the local
// scale.
class Widgets : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    style = std::make_shared<UIButtonStyle>();
    style->styles[0].normalColor = {0.2f, 0.4f, 0.8f, 1};
    style->styles[0].pressedColor = {0.1f, 0.2f, 0.4f, 1};
    style->styles[0].disabledColor = {0.5f, 0.5f, 0.5f, 1};
    style->styles[0].buttonHeight = 100;
    // The rect starts 80 high while the style asks for 100, so a height of 100 in a test shows
    // that the style was applied.
    auto* o = canvas::AddRect(*root, "Button", {0.5f, 0.5f}, {0, 0}, {300, 80});
    canvas::AddImage(*o, {1, 1, 1, 1});
    auto* label = canvas::AddStretched(*o, "Label");
    canvas::AddText(*label, "Tap", 30);
    auto* icon = canvas::AddRect(*o, "Icon", {0, 0.5f}, {10, 0}, {40, 40});
    canvas::AddImage(*icon, {1, 1, 1, 1});
    auto* badge = canvas::AddRect(*o, "Badge", {1, 0.5f}, {-10, 0}, {40, 40});
    canvas::AddImage(*badge, {1, 1, 1, 1});
    // This tag sets the badge apart from the label and the icon; the test of the disabled look
    // expects it to keep full alpha.
    badge->AddComponent<ObjectTag>(Game::TAG_NONBUTTONCHILDTAG);
    button = o->AddComponent<UIButton>();
    // Switched off so that the tests start from a button at rest; the pop-in test turns it on
    // again.
    button->_hasAnimationOnEnable = false;
    button->SwapStyle(style);
    button->AddListener([this] { ++clicks; });
    Advance(0.6);         // the pop-in of its first enable is over
    centre = {960, 540};  // the canvas fills the 1920 x 1080 screen, the button sits in its middle
  }
  // Queues one event and runs one frame, so the event has been handled when this returns. Each
  // call therefore moves time on by 1/60 s, which the timing tests rely on.
  void Pointer(PointerEvent::Type type, engine::Vec2 at, int id = 1) {
    PointerEvent e;
    e.type = type;
    e.position = at;
    e.pointerId = id;
    engine->GetInput().PushPointer(e);
    Frames(1);
  }

  std::shared_ptr<UIButtonStyle> style;
  UIButton* button = nullptr;
  int clicks = 0;
  engine::Vec2 centre;
};

TEST_F(Widgets, StyleSetsHeightPivotAndColour) {
  EXPECT_FLOAT_EQ(button->GetTransform().Size().y, 100);
  EXPECT_EQ(button->GetGameObject().GetComponent<canvas::Image>()->color, style->styles[0].normalColor);
}

// The release is followed by a single frame, about 0.017 s, so no click is expected yet. Another
// 0.12 s takes the clock past the 0.1 s delay.
TEST_F(Widgets, AReleaseInsideClicksATenthOfASecondLater) {
  Pointer(PointerEvent::Type::Down, centre);
  Pointer(PointerEvent::Type::Up, centre);
  EXPECT_EQ(clicks, 0);
  Advance(0.12);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, PressInsideSlideOutAndReleaseGivesNoClickButTheLookReturns) {
  Pointer(PointerEvent::Type::Down, centre);
  Frames(3);
  EXPECT_LT(button->GetTransform().LocalScale().x, 1.f) << "shrinks while pressed";
  // The pointer leaves before the release, and both events carry the outside position. A full
  // second then passes, so a delayed click would have shown up and the scale has had time to
  // return to 1.
  Pointer(PointerEvent::Type::Move, {100, 100});
  Pointer(PointerEvent::Type::Up, {100, 100});
  Advance(1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, 1.f);
  EXPECT_EQ(button->GetGameObject().GetComponent<canvas::Image>()->color, style->styles[0].normalColor);
}

// Four events take four frames, so the second release comes two frames, about 0.033 s, after the
// first. That is inside the 0.1 s click delay, and the two releases must end in one click.
TEST_F(Widgets, TwoQuickReleasesGiveOneClick) {
  Pointer(PointerEvent::Type::Down, centre);
  Pointer(PointerEvent::Type::Up, centre);
  Pointer(PointerEvent::Type::Down, centre);
  Pointer(PointerEvent::Type::Up, centre);
  Advance(0.5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ADisabledButtonDimsItsChildrenExceptTaggedOnesAndNeverClicks) {
  button->ChangeButtonState(ButtonState::Disabled);
  auto& o = button->GetGameObject();
  // The children start with alpha 1, so 0.5 here comes from the disabled state. The button's own
  // image takes the style's disabledColor instead of being dimmed.
  EXPECT_FLOAT_EQ(o.Find("Label")->GetComponent<canvas::Text>()->color.a, 0.5f);
  EXPECT_FLOAT_EQ(o.Find("Icon")->GetComponent<canvas::Image>()->color.a, 0.5f);
  EXPECT_FLOAT_EQ(o.Find("Badge")->GetComponent<canvas::Image>()->color.a, 1.f);
  EXPECT_EQ(o.GetComponent<canvas::Image>()->color, style->styles[0].disabledColor);
  Pointer(PointerEvent::Type::Down, centre);
  Pointer(PointerEvent::Type::Up, centre);
  Advance(0.5);
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(button->GetTransform().LocalScale().x, 1.f) << "no press animation";
  button->ChangeButtonState(ButtonState::Enabled);
  EXPECT_FLOAT_EQ(o.Find("Label")->GetComponent<canvas::Text>()->color.a, 1.f);
}

TEST_F(Widgets, PopInGrowsTheButtonFromFlatWhenItBecomesActive) {
  button->_hasAnimationOnEnable = true;
  auto& o = button->GetGameObject();
  // Going inactive and active again triggers a new enable. No frame runs before the next check, so
  // the flat start has to be set during the enable itself.
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().y, 0);
  Advance(0.55);
  EXPECT_FLOAT_EQ(o.GetTransform().LocalScale().y, 1);
}

class Texts : public UiFixture {
 protected:
  // Makes a text of size 40 from its style, so the 20 given to AddText shows whether the style
  // took effect. The flags are set before UpdateGraphic() and before the localised component
  // exists, so both see the final values.
  UIText* Label(bool scale, bool localized, bool overrideText = false) {
    auto* o = canvas::AddRect(*root, "Label", {0.5f, 0.5f}, {0, 0}, {600, 100});
    canvas::AddText(*o, "scene text", 20);
    auto* ui = o->AddComponent<UIText>();
    ui->_scaleNonEnglishTexts = scale;
    ui->overrideLocalization = overrideText;
    ui->style = std::make_shared<UITextStyle>();
    ui->style->styles[0].fontSize = 40;
    ui->UpdateGraphic();
    if (localized) {
      auto* loc = o->AddComponent<UILocalizedText>();
      loc->key = LKeys::SETTINGS;
      loc->Refresh();
    }
    return ui;
  }
  static float Size(UIText* t) { return t->label->FontSize(); }
  // Runs a frame after the change so that labels which react to the language during an update have
  // done so before the test reads them.
  void Switch(LanguageCode code) {
    UILocalization::Table().SetLanguage(code);
    Frames(1);
  }
};

// These labels have no localised component, so the test calls RefreshFonts() itself. In French the
// flagged one goes from 40 to 35 and the other stays at 40; back in English the flagged one
// returns to 40, so the reduction does not pile up.
TEST_F(Texts, NonEnglishTextsShrinkByFivePointsOnlyWithTheFlag) {
  UIText* scaled = Label(true, false);
  UIText* fixed = Label(false, false);
  Switch(LanguageCode::fr);
  scaled->RefreshFonts();
  fixed->RefreshFonts();
  EXPECT_FLOAT_EQ(Size(scaled), 35);
  EXPECT_FLOAT_EQ(Size(fixed), 40);
  Switch(LanguageCode::en);
  scaled->RefreshFonts();
  EXPECT_FLOAT_EQ(Size(scaled), 40);
}

// No RefreshFonts() call here: the language switch alone must change both the wording and the
// size, 40 to 35 and back.
TEST_F(Texts, ALanguageSwitchRefillsLocalisedLabelsAndAppliesTheSizeRule) {
  UIText* label = Label(true, true);
  Frames(1);
  EXPECT_EQ(label->label->GetText(), "Settings");
  EXPECT_FLOAT_EQ(Size(label), 40);
  Switch(LanguageCode::de);
  EXPECT_EQ(label->label->GetText(), "Einstellungen");
  EXPECT_FLOAT_EQ(Size(label), 35);
  Switch(LanguageCode::en);
  EXPECT_EQ(label->label->GetText(), "Settings");
  EXPECT_FLOAT_EQ(Size(label), 40);
}

// The override blocks the translated wording, but the size rule still applies, so German gives 40
// - 5 = 35 with the scene text unchanged.
TEST_F(Texts, AnOverriddenLabelKeepsItsTextButFollowsTheSizeRule) {
  UIText* label = Label(true, true, /*overrideText=*/true);
  Frames(1);
  Switch(LanguageCode::de);
  EXPECT_EQ(label->label->GetText(), "scene text");
  EXPECT_FLOAT_EQ(Size(label), 35);
}

TEST_F(Texts, ADisabledLabelIsRefilledWhenItIsEnabledAgain) {
  UIText* label = Label(false, true);
  Frames(1);
  label->GetGameObject().SetActive(false);
  Switch(LanguageCode::it);
  // The switch to Italian happened while the label was off. The text is read without running a
  // frame, so the refill has to happen as part of enabling.
  label->GetGameObject().SetActive(true);
  EXPECT_EQ(label->label->GetText(), "Impostazioni");
  Switch(LanguageCode::en);
}

TEST_F(Texts, SelectionStateSwitchesTheColour) {
  UIText* label = Label(false, false);
  label->style->styles[0].selectedColor = {1, 0, 0, 1};
  label->SetTextColorState(TextColorState::selected);
  EXPECT_EQ(label->label->color, (engine::Color{1, 0, 0, 1}));
  label->SetTextColorState(TextColorState::normal);
  EXPECT_EQ(label->label->color, label->style->styles[0].normalColor);
}

// With overrideSprite set, the style may change the colour but not the sprite. Clearing the flag
// hands the sprite to the style as well, and since this style has none the image ends up with
// null.
TEST_F(UiFixture, ImageOverrideKeepsThePictureAndTakesTheColour) {
  auto* o = canvas::AddRect(*root, "Image", {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* img = canvas::AddImage(*o, {1, 1, 1, 1});
  auto picture = std::make_shared<canvas::Sprite>();
  img->sprite = picture;
  auto* ui = o->AddComponent<UIImage>();
  ui->overrideSprite = true;
  ui->style = std::make_shared<UIImageStyle>();
  ui->style->styles[0].normalColor = {0, 1, 0, 1};
  ui->UpdateGraphic();
  EXPECT_EQ(img->sprite, picture);
  EXPECT_EQ(img->color, (engine::Color{0, 1, 0, 1}));
  ui->overrideSprite = false;
  ui->UpdateGraphic();
  EXPECT_EQ(img->sprite, nullptr) << "the style names no picture";
}

TEST_F(UiFixture, AnimatorPicksARandomDurationInItsRangeOnEveryEnable) {
  auto* o = canvas::AddRect(*root, "Animated", {0.5f, 0.5f}, {0, 0}, {100, 100});
  auto* a = o->AddComponent<UIAnimator>();
  // Off before the settings are made, so that the first enable in the loop already sees the random
  // range.
  o->SetActive(false);
  a->translate = true;
  a->translateFrom = {0, 0};
  a->translateTo = {100, 0};
  a->useRandomTranslateTime = true;
  a->randomTranslateTime = {1, 2};
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    o->SetActive(true);
    seen.push_back(a->lastTranslateTime);
    EXPECT_EQ(o->GetTransform().AnchoredPosition(), (engine::Vec2{0, 0})) << "starts at its start value";
    o->SetActive(false);
  }
  for (float d : seen) {
    EXPECT_GE(d, 1.f);
    EXPECT_LE(d, 2.f);
  }
  o->SetActive(true);
  // 2.1 s is longer than the upper end of the range, so the move has finished whichever duration
  // was picked.
  Advance(2.1);
  EXPECT_NEAR(o->GetTransform().AnchoredPosition().x, 100, 0.01);
  o->SetActive(false);
  EXPECT_EQ(o->GetTransform().AnchoredPosition(), (engine::Vec2{0, 0})) << "put back when disabled";
}

}  // namespace
}  // namespace ruvo::testing
