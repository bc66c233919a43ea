// Toggles, toggle groups and the input field.
#include "canvas_fixture.h"
#include "platform/canvas/button.h"
#include "platform/canvas/input_field.h"

namespace ruvo::canvas {
namespace {

// Tests toggles, toggle groups and input fields mostly through the engine's input queue: taps and
// typed text are pushed and take effect in the frame that follows. MakeToggle builds a tappable
// square with a child as its check mark, and Type sends text and then key presses within one
// frame.
class Controls : public CanvasFixture {
 protected:
  Toggle* MakeToggle(const std::string& name, engine::Vec2 pos) {
    auto* o = AddRect(*root, name, {0.5f, 0.5f}, pos, {50, 50});
    AddImage(*o, {1, 1, 1, 1});
    auto* check = AddRect(*o, "Check", {0.5f, 0.5f}, {0, 0}, {30, 30});
    auto* t = o->AddComponent<Toggle>();
    t->graphic = check->GetHandle();
    return t;
  }
  void Type(const std::string& text, std::vector<int> keys = {}) {
    engine->GetInput().PushText(text);
    for (int k : keys)
      engine->GetInput().PushKey({k, true});
    harness.Frames(1);
  }
};

TEST_F(Controls, TogglesFlipAndShowTheirCheckMark) {
  auto* t = MakeToggle("T", {0, 0});
  std::vector<bool> changes;
  auto sub = t->onValueChanged.Subscribe([&](bool on) { changes.push_back(on); });
  // A frame passes before the first look, which gives the toggle the chance to apply its off state
  // to the check mark.
  harness.Frames(1);
  EXPECT_FALSE(t->graphic->ActiveSelf());
  Tap({500, 250});
  EXPECT_TRUE(t->IsOn());
  EXPECT_TRUE(t->graphic->ActiveSelf());
  Tap({500, 250});
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(Controls, AToggleGroupKeepsOneOn) {
  auto* group = root->AddComponent<ToggleGroup>();
  auto* a = MakeToggle("A", {-100, 0});
  auto* b = MakeToggle("B", {100, 0});
  for (auto* t : {a, b}) {
    // The link is made in both directions: the toggle points to its group and the group lists the
    // toggle.
    t->group = group->HandleAs<ToggleGroup>();
    group->toggles.push_back(t->HandleAs<Toggle>());
  }
  // Offsets count from the centre at x = 500, so A at -100 is hit at 400 and B at +100 at 600.
  Tap({400, 250});
  Tap({600, 250});
  EXPECT_FALSE(a->IsOn());
  EXPECT_TRUE(b->IsOn());
  Tap({600, 250});
  EXPECT_TRUE(b->IsOn()) << "the group does not allow switching everything off";
}

TEST_F(Controls, InputFieldsTakeTypedTextWhileFocusedWithinTheirLimits) {
  auto* o = AddRect(*root, "Field", {0.5f, 0.5f}, {0, 0}, {300, 60});
  AddImage(*o, {1, 1, 1, 1});
  auto* textObj = AddStretched(*o, "Text");
  auto* text = AddText(*textObj, "", 20);
  auto* field = o->AddComponent<InputField>();
  field->textComponent = text->HandleAs<Text>();
  field->contentType = InputField::ContentType::IntegerNumber;
  field->characterLimit = 4;
  std::vector<std::string> ended;
  auto sub = field->onEndEdit.Subscribe([&](const std::string& s) { ended.push_back(s); });
  Type("12");
  EXPECT_EQ(field->GetText(), "") << "not focused yet";
  Tap({500, 250});
  ASSERT_TRUE(field->IsFocused());
  Type("1a2-345");
  // The letter and the dash inside the number are dropped, which leaves 12345, and the limit of
  // four characters cuts the 5.
  EXPECT_EQ(field->GetText(), "1234");
  Type("", {engine::kKeyBackspace});
  EXPECT_EQ(field->GetText(), "123");
  // Enter ends the edit: the field loses focus and onEndEdit reports the final text once.
  Type("", {engine::kKeyEnter});
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"123"}));
  EXPECT_FALSE(text->richText) << "typed text is never read as tags";
}

TEST_F(Controls, AStandardFieldKeepsUnicodeAndCountsCodePoints) {
  auto* o = AddRect(*root, "Field", {0.5f, 0.5f}, {0, 0}, {300, 60});
  auto* field = o->AddComponent<InputField>();
  field->characterLimit = 3;
  field->SetText("Zoë<b>!");
  // "Zoë" is three code points but four bytes in UTF-8, so a limit counted in bytes would cut into
  // the last letter. SetText applies the limit even without focus.
  EXPECT_EQ(field->GetText(), "Zoë");
}

}  // namespace
}  // namespace ruvo::canvas
