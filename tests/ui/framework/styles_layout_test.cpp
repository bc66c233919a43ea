// Per-skin style lookup (and the skin cleaner), the style file, stored layouts and their vector texts,
// the root scaler's aspect table, the safe area, and the skin set.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>

#include "platform/canvas/screen.h"
#include "ui/game_skins.h"
#include "ui/style_library.h"
#include "ui/ui_layout.h"
#include "ui/ui_text.h"
#include "ui/ui_transform.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

using namespace ZelkUiFramework;

// One widget goes through three cases: skin 1 has an entry, skin 2 is one past the end of the
// list, and skin 3 with the cleaner on falls back to entry 0.
TEST_F(UiFixture, AStyleWithoutAnEntryForTheSkinLeavesTheWidgetAsItIs) {
  auto style = std::make_shared<UITextStyle>();
  style->styles.resize(2);
  style->styles[0].fontSize = 30;
  style->styles[1].fontSize = 50;
  auto* o = canvas::AddRect(*root, "Label", {0.5f, 0.5f}, {0, 0}, {300, 80});
  canvas::AddText(*o, "x", 22)->color = {0, 1, 0, 1};
  // The test never assigns `label`, yet uses it below, so the component has to find the text on
  // its own object. The text is therefore added first.
  auto* ui = o->AddComponent<UIText>();
  ui->style = style;

  Game::skinIndex = 1;
  ui->UpdateGraphic();
  EXPECT_FLOAT_EQ(ui->label->FontSize(), 50);

  Game::skinIndex = 2;  // three skins, two entries
  // The size is moved away from the 50 applied before, so that an untouched widget can be told
  // from one that was given entry 1 again.
  ui->label->SetFontSize(22);
  ui->UpdateGraphic();
  EXPECT_EQ(style->currentStyle(), nullptr);
  EXPECT_FLOAT_EQ(ui->label->FontSize(), 22);

  Game::skinIndex = 3;
  // With the cleaner on, the index 3 is not used for the lookup, which is why a list of two
  // entries still yields a style.
  Game::useGameSkinCleaner = true;
  EXPECT_EQ(style->currentStyle(), &style->styles[0]);
  ui->UpdateGraphic();
  EXPECT_FLOAT_EQ(ui->label->FontSize(), 30);
}

// The highest skin number in the text is 3, so the list gets 3 + 1 = 4 entries. Skin 1 is not in
// the text and reads 90, the same height as skin 0.
TEST(StyleLibrary, SkinsLeftOutBelowTheHighestGetTheDefaultLookAndAboveItNone) {
  StyleLibrary lib;
  std::vector<std::string> problems;
  ASSERT_TRUE(lib.LoadFromText(R"({"buttons": {"Main": {"0": {"buttonHeight": 90, "normalColor": "#FF0000FF"},
                                                          "3": {"buttonHeight": 70}},
                                               "Broken": "nope"},
                                   "texts": {"Body": {"0": {"fontSize": 31, "margin": [1, 2, 3, 4]}}}})",
                               &problems));
  // "Broken" holds a string where an object is expected. That costs one problem entry, but loading
  // still succeeds and the other styles are usable.
  EXPECT_EQ(problems.size(), 1u) << "the broken style is reported";
  auto main = lib.Button("Main");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->styles.size(), 4u);
  EXPECT_EQ(main->styles[1].buttonHeight, 90);
  EXPECT_EQ(main->styles[3].buttonHeight, 70);
  // The eight hex digits are read as red, green, blue and alpha, each scaled to 0..1, so FF
  // becomes 1.
  EXPECT_EQ(main->styles[0].normalColor, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(lib.Text("Body")->styles[0].margin, (canvas::Margins{1, 2, 3, 4}));
  // An unknown name gives a null pointer, so callers have to check before they use the style.
  EXPECT_EQ(lib.Button("Missing"), nullptr);
}

TEST(StyleLibrary, TheShippedStylesCoverSkinsZeroTwoAndTen) {
  StyleLibrary lib;
  std::vector<std::string> problems;
  ASSERT_TRUE(lib.Load(std::filesystem::path(RUVO_ASSET_DIR) / "skins" / "styles.json", &problems));
  EXPECT_TRUE(problems.empty());
  for (const char* name : {"Primary", "Secondary", "Danger"}) {
    auto b = lib.Button(name);
    ASSERT_NE(b, nullptr) << name;
    // The list is indexed by skin number, so a highest skin of 10 needs 11 entries even though few
    // of those skins are shipped.
    EXPECT_EQ(b->styles.size(), 11u) << name;
    EXPECT_NE(b->styles[10].buttonHeight, 0);
  }
}

// Pairs a text with its three-component reading. The two-component parser is checked against the x
// and y of the same value.
struct VectorCase {
  const char* text;
  engine::Vec3 expected;
};

TEST(StoredLayout, VectorTextsParseAsWritten) {
  // Components that are absent become 0, parentheses and spaces are optional, and an empty or
  // unreadable text gives the zero vector instead of an error.
  const VectorCase cases[] = {{"(1.5, -2.0)", {1.5f, -2, 0}},
                              {"", {0, 0, 0}},
                              {"(1.0, 2.0, 3.0)", {1, 2, 3}},
                              {"  4.25 ,5", {4.25f, 5, 0}},
                              {"(nonsense)", {0, 0, 0}}};
  for (const auto& c : cases) {
    const auto v3 = StringToVector3(c.text);
    const auto v2 = StringToVector2(c.text);
    EXPECT_EQ(v3, c.expected) << c.text;
    EXPECT_EQ(v2, (engine::Vec2{c.expected.x, c.expected.y})) << c.text;
  }
  EXPECT_EQ(VectorToString(engine::Vec2{0.5f, 12.34f}), "(0.5, 12.3)");
  // -0.04 rounds to zero at one decimal and has to be written "0.0"; ordinary formatting would
  // keep the sign and give "-0.0".
  EXPECT_EQ(VectorToString(engine::Vec3{1, -0.04f, 90}), "(1.0, 0.0, 90.0)");
}

TEST_F(UiFixture, AStoredLayoutRoundTripsWithOneDecimal) {
  auto* panel = canvas::AddRect(*root, "Panel", {0.5f, 0.5f}, {12.34f, -7}, {400, 300});
  auto* child = canvas::AddRect(*panel, "Child", {0, 1}, {5, -5}, {100, 50});
  auto* group = panel->AddComponent<UITransformGroup>();
  group->style = std::make_shared<UITransformStyle>();
  // The group sits on the panel, but the copy also takes in the child, whose size and anchors are
  // restored from it below.
  group->CopyTransform();
  const std::string json = group->style->styles[0].transformJson;
  EXPECT_NE(json.find("\"anchoredPosition\":\"(12.3, -7.0)\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"localScale\":\"(1.0, 1.0, 1.0)\""), std::string::npos) << json;

  // Both rectangles are disturbed first, so matching values afterwards can only come from the
  // stored text.
  panel->GetTransform().SetAnchoredPosition({500, 500});
  child->GetTransform().SetSizeDelta({1, 1});
  child->GetTransform().SetAnchors({0.3f, 0.3f}, {0.3f, 0.3f});
  ASSERT_TRUE(group->RestoreTransform());
  // The panel started at 12.34 and comes back at 12.3, because the second decimal was lost when
  // the layout was written.
  EXPECT_NEAR(panel->GetTransform().AnchoredPosition().x, 12.3f, 1e-4);
  EXPECT_EQ(child->GetTransform().SizeDelta(), (engine::Vec2{100, 50}));
  EXPECT_EQ(child->GetTransform().AnchorMin(), (engine::Vec2{0, 1}));

  // While this flag is set, restoring is refused even though the stored text is still valid, so a
  // layout being edited is not overwritten.
  group->editTransform = true;
  panel->GetTransform().SetAnchoredPosition({1, 1});
  EXPECT_FALSE(group->RestoreTransform());
  EXPECT_EQ(panel->GetTransform().AnchoredPosition(), (engine::Vec2{1, 1}));
}

TEST_F(UiFixture, AMissingStoredLayoutLeavesTheRectanglesAsTheyAre) {
  auto* panel = canvas::AddRect(*root, "Panel", {0.5f, 0.5f}, {3, 4}, {10, 10});
  auto* one = panel->AddComponent<UITransform>();
  // There is no style at all yet; the call must report failure without touching the null pointer.
  EXPECT_FALSE(one->RestoreTransform());
  one->style = std::make_shared<UITransformStyle>();
  one->style->styles[0].transformJson = "not json";
  EXPECT_FALSE(one->RestoreTransform());
  EXPECT_EQ(panel->GetTransform().AnchoredPosition(), (engine::Vec2{3, 4}));
}

// `key` is the text expected for the aspect, and `expected` is the reference height chosen for it
// in the given orientation.
struct AspectCase {
  Orientation orientation;
  double aspect;
  const char* key;
  int expected;
};

TEST(RootScaler, ReferenceHeightByTruncatedAspect) {
  UIRootScaler s;
  // The five heights all differ, so each result identifies the field it was taken from.
  s.Eighteen_X_Nine = 2340, s.Sixteen_X_Nine = 1920, s.Sixteen_X_Ten = 1800, s.Four_X_Three = 1440,
  s.Three_X_Two = 1600;
  // Keys are cut to two decimals, not rounded, and lose trailing zeros: 0.6667 gives "0.66" and
  // 2.0 gives "2". The orientation matters too: 0.75 selects 1440 in portrait but 1920 in
  // landscape.
  const AspectCase cases[] = {
      {Orientation::portrait, 0.5625, "0.56", 1920},  {Orientation::portrait, 0.4615, "0.46", 1920},
      {Orientation::portrait, 0.75, "0.75", 1440},    {Orientation::portrait, 0.5, "0.5", 2340},
      {Orientation::portrait, 0.625, "0.62", 1800},   {Orientation::portrait, 0.6667, "0.66", 1600},
      {Orientation::Landscape, 1.6, "1.6", 1920},     {Orientation::Landscape, 2.0, "2", 2340},
      {Orientation::Landscape, 2.0833, "2.08", 2340}, {Orientation::Landscape, 1.3333, "1.33", 1440},
      {Orientation::Landscape, 0.8125, "0.81", 1600}, {Orientation::Landscape, 0.75, "0.75", 1920},
  };
  for (const auto& c : cases) {
    s.orientation = c.orientation;
    EXPECT_EQ(AspectKey(c.aspect), c.key) << c.aspect;
    EXPECT_EQ(s.ChooseHeight(c.aspect), c.expected) << c.aspect;
  }
}

TEST_F(UiFixture, RootScalerSetsTheCanvasHeightWithTheSafeAreaAddition) {
  auto* scaler = root->AddComponent<UIRootScaler>();
  scaler->Eighteen_X_Nine = 2340;
  scaler->addSafeAreaMultiplier = true;
  scaler->uiCam = [] { return 2.0; };
  scaler->Init();
  // The 2540 is the 2340 set above plus 200 for the safe area. Init changes only the y of the
  // reference resolution.
  EXPECT_FLOAT_EQ(root->GetComponent<canvas::Canvas>()->referenceResolution.y, 2540);
  EXPECT_FLOAT_EQ(root->GetComponent<canvas::Canvas>()->referenceResolution.x, 1920) << "the width stays";
}

TEST_F(UiFixture, SafeAreaAnchorsThePanelToTheSafeRectangle) {
  // The screen values must be in place before the component is added, because the anchors are
  // checked right after that with no further call.
  canvas::Screen::SetSize(2000, 1000);
  canvas::Screen::SetSafeArea({100, 0, 1800, 950});
  auto* panel = canvas::AddStretched(*root, "Safe");
  auto* safe = panel->AddComponent<SafeArea>();
  // Anchors are the safe rectangle's edges divided by the screen size: 100 / 2000 = 0.05 on the
  // left, (100 + 1800) / 2000 = 0.95 on the right and 950 / 1000 = 0.95 at the top.
  EXPECT_EQ(panel->GetTransform().AnchorMin(), (engine::Vec2{0.05f, 0}));
  EXPECT_EQ(panel->GetTransform().AnchorMax(), (engine::Vec2{0.95f, 0.95f}));
  // Switching off the horizontal axis resets it to the full width, 0 to 1, instead of keeping the
  // earlier 0.05 and 0.95; the vertical axis still follows the safe area.
  safe->_conformX = false;
  safe->ApplySafeArea(canvas::Screen::Get().safeArea);
  EXPECT_EQ(panel->GetTransform().AnchorMin(), (engine::Vec2{0, 0}));
  EXPECT_EQ(panel->GetTransform().AnchorMax(), (engine::Vec2{1, 0.95f}));
  // The size is set through a static function and outlives this test, so it is changed back.
  canvas::Screen::SetSize(1920, 1080);
}

TEST_F(UiFixture, VisibilityFollowsTheSkinThePlatformAndTheService) {
  // The data has to be assigned while the object is inactive, since visibility is decided on
  // activation. A returned object that is inactive has therefore hidden itself.
  auto make = [&](const std::string& name, std::vector<SkinVisibilityData> data) {
    auto* o = root->CreateChild(name);
    o->SetActive(false);  // wakes when activated, like a scene object
    o->AddComponent<PlatformSpecificVisibility>()->_skinVisibilityData = std::move(data);
    o->SetActive(true);
    return o;
  };
  // Index 1 selects the second entry of each list. In the first two cases the first entry holds
  // the opposite value, so reading the wrong one would fail.
  Game::skinIndex = 1;
  EXPECT_FALSE(make("HiddenForSkin", {{{}, true}, {{}, false}})->ActiveSelf());
  EXPECT_TRUE(make("ShownForSkin", {{{}, false}, {{}, true}})->ActiveSelf());
  // A row for the running platform overrides the entry's general flag. The next case has only a
  // row for another platform, so the general flag decides.
  EXPECT_FALSE(make("HiddenOnThisPlatform", {{}, {{{RunningPlatform(), false}}, true}})->ActiveSelf());
  EXPECT_TRUE(make("OtherPlatformOnly", {{}, {{{Platform::WEBGL, false}}, true}})->ActiveSelf());
  EXPECT_TRUE(make("ShortList", {{{}, false}})->ActiveSelf()) << "no entry for the skin: left as it is";

  auto* o = root->CreateChild("Service");
  o->SetActive(false);
  auto* service = o->AddComponent<ServiceSpecificVisibility>();
  service->service = {int(Service::BACKEND), false};
  o->SetActive(true);
  EXPECT_FALSE(o->ActiveSelf());
}

TEST_F(UiFixture, TheDuelTableFollowsTheOrientation) {
  auto* o = canvas::AddRect(*root, "Table", {0.5f, 0.5f}, {0, 0}, {400, 400});
  o->SetActive(false);
  auto* table = o->AddComponent<canvas::TableLayoutGroup>();
  auto* duel = o->AddComponent<TableLayoutGroupDuelLayout>();
  // The first value becomes the column widths, the third the row spacing and the fourth the
  // minimum row height.
  duel->portraitSetting = {{100}, 1, 2, 30};
  duel->landscapeSetting = {{100, 100}, 5, 6, 40};
  Game::cameraAspect = [] { return 0.5f; };
  o->SetActive(true);
  EXPECT_EQ(table->columnWidths.size(), 1u);
  EXPECT_FLOAT_EQ(table->minimumRowHeight, 30);
  // The layout is chosen again each time the object is activated, so a new aspect is picked up by
  // switching it off and on. 0.5 takes the portrait setting and 1.7 the landscape one.
  o->SetActive(false);
  Game::cameraAspect = [] { return 1.7f; };
  o->SetActive(true);
  EXPECT_EQ(table->columnWidths.size(), 2u);
  EXPECT_FLOAT_EQ(table->rowSpacing, 6);
  Game::cameraAspect = nullptr;
}

TEST(GameSkins, CleanerAndOutOfRangeIndicesPickTheRightData) {
  GameSkins set;
  for (int i = 0; i < 3; ++i) {
    GameSkin s;
    s.gameData.gameTitle = "skin" + std::to_string(i);
    set.skins.push_back(s);
  }
  // With three skins, index 5 is past the end and the data comes from the last skin. Once the
  // cleaner is on, index 0 is used instead.
  set._skinIndex = 5;
  Game::useGameSkinCleaner = false;
  EXPECT_EQ(set.currentGameData().gameTitle, "skin2");
  Game::useGameSkinCleaner = true;
  EXPECT_EQ(set.currentSkinIndex(), 0);
  EXPECT_EQ(set.currentGameData().gameTitle, "skin0");
  // The flag is global and style lookups in other tests read it too, so it must not stay on.
  Game::useGameSkinCleaner = false;
}

TEST(GameSkins, TheShippedSetHasSkinsZeroTwoAndTen) {
  std::vector<std::string> problems;
  const auto dir = std::filesystem::path(RUVO_ASSET_DIR) / "skins";
  GameSkins set = GameSkins::Load(dir, &problems);
  // The message is evaluated only when the expectation fails, which means the list has an entry;
  // calling front() on an empty vector would be undefined.
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_EQ(set.skins.size(), 11u);
  EXPECT_EQ(set.skins[0].gameData.gameTitle, "Ruvo");
  EXPECT_EQ(set.skins[2].gameData.gameTitle, "Ruvo Party");
  EXPECT_EQ(set.skins[10].gameData.gameTitle, "Ruvo Desktop");
  EXPECT_EQ(set.skins[10].gameData.skinIndex, 10);
  EXPECT_EQ(set.skins[0].gameData.guestAvatars.size(), 20u);

  GameSkinData::Install(dir, 10);
  EXPECT_EQ(Game::skinIndex, 10);
  EXPECT_EQ(GameSkinData::gameSkin().currentGameData().gameTitle, "Ruvo Desktop");

  // A skin the set lacks is said and not taken: the set's own skin stays.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(8);
  // The sink is attached only around the one call, so exactly one message is expected in it.
  // pop_back removes the right sink only as long as nothing else is added in between.
  spdlog::default_logger()->sinks().push_back(sink);
  GameSkinData::Install(dir, 30);
  spdlog::default_logger()->sinks().pop_back();
  // The expected index comes from the separately loaded set, not from the successful installation
  // of skin 10 above.
  EXPECT_EQ(Game::skinIndex, set.currentSkinIndex());
  ASSERT_EQ(sink->last_formatted().size(), 1u);
  EXPECT_NE(sink->last_formatted().front().find("no skin 30"), std::string::npos);
  // Installing changes the global skin, so skin 0 is put back for whatever runs next.
  GameSkinData::Install(dir, 0);
}

TEST(GameSkins, AMissingSetIsReportedAndEmpty) {
  std::vector<std::string> problems;
  GameSkins set = GameSkins::Load("/nonexistent/skins", &problems);
  EXPECT_TRUE(set.skins.empty());
  EXPECT_EQ(problems.size(), 1u);
  // Even an empty set has to hand out game data, with index 0, instead of reading past the end of
  // the list.
  EXPECT_EQ(set.currentGameData().skinIndex, 0);
}

}  // namespace
}  // namespace ruvo::testing
