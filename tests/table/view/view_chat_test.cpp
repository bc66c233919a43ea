// The chat windows of the dressed online table, used by taps: presets, typed text through the ASCII rule
// and the word filter, the private history and the unread marker on the chat button.
#include "../online_fixture.h"
#include "platform/canvas/input_field.h"
#include "platform/canvas/text.h"
#include "table/view/chat_view.h"
#include "view_fixture.h"

namespace ruvo {
namespace {

// Calls CleanChatText directly, without a table. The rows also fix that outer spaces are trimmed,
// that blank input becomes an empty string, and that masking ignores letter case.
TEST(ChatText, WhatTypedTextBecomesBeforeItIsSent) {
  struct Case {
    const char* typed;
    const char* sent;
  };
  const Case cases[] = {
      {"  Good luck!  ", "Good luck!"},
      {"caf\xc3\xa9 time", "caf time"},  // only ASCII
      {"   ", ""},
      {"go to hell now", "go to **** now"},
      {"HELL yes", "**** yes"},
      {"hello shell", "hello shell"},  // whole words only
  };
  for (const auto& c : cases)
    EXPECT_EQ(tableview::CleanChatText(c.typed), c.sent) << c.typed;
}

class ViewChatTest : public testing::ViewFixture {
 protected:
  // Used instead of Open: it puts the fake room in place, then opens a two-seat table in the given
  // online mode. It does not subscribe to onGameOver, so gamesOver stays 0 in these tests.
  void OpenOnline(Game::PlayModes mode) {
    room_.local = 1;
    room_.master = 1;
    room_.maxSeats = 2;
    room_.addMember(1, "Ann");
    room_.addMember(2, "Bea");
    TableNetwork::current = &room_;
    canvas::Screen::SetSize(1280, 720);
    engine::Engine& e = harness.GetEngine();
    e.MakeCurrent();
    events = std::make_unique<canvas::EventSystem>(e);
    testing::OfflineTableOptions options;
    options.seats = 2;
    options.mode = mode;
    table = testing::OpenOfflineTable(e, options);
    ASSERT_NE(table, nullptr);
    hud = dynamic_cast<tableview::GameSceneUIController*>(table->mHud);
    harness.Frames(2);
    // The test itself hands over the player list and the shared deck, then waits up to 10 seconds
    // for the chat button, which the tests tap first.
    table->initRoomPlayerList({1, 2}, {}, {}, {}, false);
    table->onRecvdDeckFromMaster(room_.sharedDeck);
    ASSERT_TRUE(harness.RunUntil([&] { return isShown(table->mChatButton); }, 10));
    harness.Advance(1);
  }
  void TearDown() override {
    // room_ belongs to this derived class, so it is destroyed before the base fixture's harness.
    // Clearing the pointer first keeps it from dangling during that teardown.
    TableNetwork::current = nullptr;
    ViewFixture::TearDown();
  }
  // Only objects active in the hierarchy count, so nullptr also means present but hidden; the
  // tests rely on this to see that a window has closed.
  engine::GameObject* Find(const std::string& name) {
    for (auto* scene : harness.GetEngine().Scenes().LoadedScenes())
      for (const auto& root : scene->Roots())
        if (root->Alive())
          if (auto* o = root->FindDeep(name); o && o->ActiveInHierarchy()) return o;
    return nullptr;
  }
  // A null `within` falls back to searching all loaded scenes. The failed assertion leaves only
  // this helper, not the calling test.
  void TapNamed(const std::string& name, engine::GameObject* within = nullptr) {
    auto* o = within ? within->FindDeep(name) : Find(name);
    ASSERT_NE(o, nullptr) << name;
    Tap(*o);
    harness.Advance(0.6);
  }
  testing::FakeRoom room_;
};

TEST_F(ViewChatTest, RandomTablePresetClosesTheWindowAndSends) {
  OpenOnline(Game::PlayModes::OnlineRandom);
  TapNamed("ChatButton");
  ASSERT_NE(Find("ChatWindow"), nullptr);
  TapNamed("Preset4", Find("ChatWindow"));
  // Comparing the whole list also proves that the tap sent exactly one message.
  EXPECT_EQ(room_.chat, (std::vector<std::string>{"Well played!"}));
  EXPECT_EQ(Find("ChatWindow"), nullptr);
}

TEST_F(ViewChatTest, PrivateTableTypedTextHistoryAndUnreadMarker) {
  OpenOnline(Game::PlayModes::OnlinePrivate);
  // Player 2 is Bea while the local player is 1, so this line comes from someone else and arrives
  // with the window closed.
  table->onReceiveChatMsg(2, "Ready?");
  EXPECT_TRUE(isShown(hud->mChatNotofocation));
  TapNamed("ChatButton");
  EXPECT_FALSE(isShown(hud->mChatNotofocation));
  auto* window = Find("ChatWindowPWF");
  ASSERT_NE(window, nullptr);
  auto* field = window->FindDeep("InputField")->GetComponent<canvas::InputField>();
  field->SetText("Yes, go to hell \xc3\xbc");
  EXPECT_EQ(field->GetText(), "Yes, go to hell ");  // non-ASCII leaves the field at once
  TapNamed("SendButton", window);
  // The trailing space still in the field is trimmed on sending, and "hell" is masked: "Yes, go to
  // hell " leaves as "Yes, go to ****".
  EXPECT_EQ(room_.chat, (std::vector<std::string>{"Yes, go to ****"}));
  EXPECT_EQ(field->GetText(), "");
  TapNamed("SendButton", window);  // nothing to send
  EXPECT_EQ(room_.chat.size(), 1u);
  // The sent text comes back from the room like every other line.
  table->onReceiveChatMsg(1, room_.chat[0]);
  auto* history = window->FindDeep("Content")->GetComponent<canvas::Text>();
  EXPECT_NE(history->GetText().find("Bea: Ready?"), std::string::npos);
  // Own lines are right-aligned without a name, while Bea's carry hers.
  EXPECT_NE(history->GetText().find("<align=right><color=#FFFFFF>Yes, go to ****"), std::string::npos);
  EXPECT_FALSE(isShown(hud->mChatNotofocation));  // read while open
  TapNamed("Preset0", window);                    // presets of this window send and keep it open
  EXPECT_EQ(room_.chat.back(), "Hello!");
  EXPECT_NE(Find("ChatWindowPWF"), nullptr);
  TapNamed("CloseButton", window);
  table->onReceiveChatMsg(2, "Bye");
  EXPECT_TRUE(isShown(hud->mChatNotofocation));
}

}  // namespace
}  // namespace ruvo
