/*
 * Assembles the table as a tree of objects and stores references to them in the fields that the
 * table, card manager and HUD work with. registerGameScene ties the build function to the scene
 * name, and findGameScene later searches the loaded scenes for a root object of that same name.
 * Order matters while building: components are attached before the child nodes are made, and the
 * seat loop must finish before the lists drawn from its profiles are filled.
 */
#include "table/game_scene_builder.h"

#include <string>

#include "backend/player_preference.h"
#include "cards/game.h"
#include "cards/game_manager.h"
#include "common/sound_manager.h"
#include "common/toast.h"
#include "platform/engine/engine.h"
#include "table/game_scene.h"
#include "table/profile.h"
#include "table/ui_game_over_panel.h"

namespace ruvo {

namespace {

// Positions are relative to the parent, and a node created with active false stays hidden until
// something shows it.
engine::GameObject* node(engine::GameObject& parent, const std::string& name, engine::Vec2 at,
                         bool active = true) {
  auto* o = parent.CreateChild(name);
  o->GetTransform().MakeRect();
  o->GetTransform().SetAnchoredPosition(at);
  o->SetActive(active);
  return o;
}

// A null object gives an empty reference, so callers need no check of their own.
ObjectRef ref(engine::GameObject* o) {
  return o ? o->GetHandle() : ObjectRef{};
}

}  // namespace

void buildGameScene(engine::Scene& scene) {
  if (!GameManager::instance()) scene.CreateObject("GameManager")->AddComponent<GameManager>();
  // Called on the class, so it needs no existing manager and runs on each build, even when the
  // sound manager is kept from before.
  SoundManager::setSwitches(PlayerPreference::soundSwitches());
  if (!SoundManager::instance()) scene.CreateObject("SoundManager")->AddComponent<SoundManager>();

  auto* root = scene.CreateObject(Game::GAMESCENENAME);
  root->GetTransform().MakeRect();
  root->GetTransform().SetSize({1280, 720});
  // Components first, so that the table finds its deck and card manager when it starts.
  auto* deck = root->AddComponent<Deck>();
  auto* cards = root->AddComponent<CardManager>();
  auto* table = root->AddComponent<GameScene>();

  auto* deckParent = node(*root, "Deck", {-300, 0});
  deck->mDeckParent = deckParent->GetHandle();

  table->mBg = ref(node(*root, "Bg", {0, 0}));
  table->mColorSprite = ref(node(*root, "ColorSprite", {0, 0}));
  table->mCenterPileCircle = ref(node(*root, "CenterPileCircle", {0, 0}, false));
  auto* pile = node(*root, "CenterPile", {0, 0});
  // Moves from other clients name their slot, and onDiscardSlotTap compares that text with this
  // object's name. Renaming it here alone would get those moves refused.
  table->mCenterPileSlots.push_back(ref(node(*pile, "slot1", {0, 0})));
  table->mEndTurnBtn = ref(node(*root, "EndTurnBtn", {420, -200}, false));
  table->mRuvoBtn = ref(node(*root, "RuvoBtn", {-420, -200}, false));
  table->mDeckGlow = ref(node(*deckParent, "DeckGlow", {0, 0}, false));
  table->mColorSelector = ref(node(*root, "ColorSelector", {0, 0}, false));
  table->mTurnClockwise = ref(node(*root, "TurnClockwise", {0, 120}, false));
  table->mTurnAntiClockwise = ref(node(*root, "TurnAntiClockwise", {0, 120}, false));
  auto* wait = node(*root, "AckWaitNotification", {0, 200}, false);
  table->mAckWaitNotification = ref(wait);
  // A child of the wait panel, so showing or hiding the panel takes the text with it.
  auto* waitText = node(*wait, "Text", {0, 0});
  waitText->AddComponent<TextLabel>();
  table->mNotificationText = ref(waitText);
  table->mChatButton = ref(node(*root, "ChatButton", {560, 300}, false));
  // Nested under the chat button, so the mark cannot be seen while the button itself is hidden.
  table->mChatNotification = ref(node(*table->mChatButton.Get(), "ChatNotification", {20, 20}, false));
  auto* actionAnim = node(*root, "ActionAnim", {0, 0});
  actionAnim->AddComponent<AnimationClip>();
  table->mActionAnim = ref(actionAnim);
  auto* wildRev = node(*root, "WildRevAnim", {0, 0});
  wildRev->AddComponent<AnimationClip>();
  table->mWildRevAnim = ref(wildRev);

  // Both arrays are indexed by seat, going bottom, left, top, right, with seat 0 for the local
  // player. They must keep the same order.
  static const engine::Vec2 kSeatAt[4] = {{0, -300}, {-560, 0}, {0, 300}, {560, 0}};
  static const char* kHolders[4] = {"PlayerCards", "LeftCards", "TopCards", "RightCards"};
  for (int seat = 0; seat < 4; ++seat) {
    // The profile sits at 80% of the seat's distance from the centre, the hand at the full
    // distance: for seat 1 that is -448 against -560.
    auto* profileObject = node(*root, "Profile" + std::to_string(seat), kSeatAt[seat] * 0.8f);
    profileObject->AddComponent<Profile>()->buildParts(seat);
    table->mPlayerProfiles.push_back(ref(profileObject));
    table->mTurnIndicators.push_back(ref(node(*profileObject, "TurnIndicator", {0, 60}, false)));
    auto* shout = node(*profileObject, "RuvoAnim", {0, 90});
    shout->AddComponent<AnimationClip>()->sequence = "ruvo";
    table->mRuvoAnimations.push_back(ref(shout));
    auto* holder = node(*root, kHolders[seat], kSeatAt[seat]);
    // The local hand has a single target, while the other three sides are lists that receive one
    // holder each.
    if (seat == 0)
      cards->mPlayerCardTarget = ref(holder);
    else if (seat == 1)
      cards->mLeftCardHolders.push_back(ref(holder));
    else if (seat == 2)
      cards->mTopCardHolders.push_back(ref(holder));
    else
      cards->mRightCardHolders.push_back(ref(holder));
  }

  // Indexes 2 and 3 exist only because the loop above has pushed four profiles in seat order.
  table->mTopRightPlayers = {table->mPlayerProfiles[2], table->mPlayerProfiles[3]};
  table->mOtherPlayers = {table->mPlayerProfiles[1], table->mPlayerProfiles[2], table->mPlayerProfiles[3]};

  auto* hudObject = scene.CreateObject(Game::GAMESCENEHUDNAME);
  auto* hud = hudObject->AddComponent<HeadlessTableHud>();
  table->mHud = hud;
  auto* panelObject = node(*hudObject, "GameOverPanel", {0, 0}, false);
  auto* panel = panelObject->AddComponent<UIGameOverPanel>();
  panel->buildParts();
  // One panel fills both table fields and both HUD slots below, so whichever is used leads to the
  // same object.
  table->mGameOverPanel = panel->HandleAs<UIGameOverPanel>();
  table->mGameOverPanel_ios = panel->HandleAs<UIGameOverPanel>();
  hud->screenObjects[6] = panelObject->GetHandle();
  hud->screenObjects[7] = panelObject->GetHandle();
  node(*hudObject, "Toast", {0, -120})->AddComponent<ToastLayer>();
}

// Nothing is built here; the function is only stored under the name for the scene manager to call.
void registerGameScene(engine::SceneManager& scenes) {
  scenes.Register(Game::GAMESCENENAME, buildGameScene);
}

// A matching root without a GameScene component is passed over and the search goes on. The pointer
// belongs to the scene, so it must not be kept after that scene is unloaded.
GameScene* findGameScene(engine::SceneManager& scenes) {
  for (engine::Scene* s : scenes.LoadedScenes())
    if (auto* root = s->FindRoot(Game::GAMESCENENAME))
      if (auto* t = root->GetComponent<GameScene>()) return t;
  return nullptr;
}

}  // namespace ruvo
