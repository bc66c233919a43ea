// The message layer: one dialog at a time, the callback delays, keepDialog, the cancellable loading
// screen, and the toast.
#include <vector>

#include "common/toast.h"
#include "ui_fixture.h"

namespace ruvo::testing {
namespace {

// Holds one callback call with its flags in argument order. In these tests yes or OK gives {true,
// false}, no gives {false, false} and a cancelling close gives {false, true}. The defaulted
// equality lets a test compare whole vectors of answers.
struct Answer {
  bool yes, cancelled;
  bool operator==(const Answer&) const = default;
};

class Dialogs : public UiFixture {
 protected:
  // The callback appends instead of overwriting, so a dialog that answers twice, or not at all,
  // shows up in the size of `answers`. It captures the fixture by pointer and must not run after
  // the test has ended.
  Dialog::Callback Record() {
    return [this](bool yes, bool cancelled) { answers.push_back({yes, cancelled}); };
  }
  std::vector<Answer> answers;
};

// Both callbacks write to the same vector, so {1} means that the second request was dropped. Had
// it been queued, it would be showing once the first dialog had closed.
TEST_F(Dialogs, OnlyTheFirstOfTwoRequestsInAFrameIsShownAndAnswered) {
  std::vector<int> who;
  DialogBox::Show("one", "first", "OK", [&](bool, bool) { who.push_back(1); });
  DialogBox::Show("two", "second", "OK", [&](bool, bool) { who.push_back(2); });
  Advance(0.6);
  EXPECT_EQ(Layer().body->GetText(), "first");
  Layer().okButton->TriggerClick();
  Advance(1);
  EXPECT_EQ(who, (std::vector<int>{1}));
  EXPECT_FALSE(DialogBox::showingDialog());
}

TEST_F(Dialogs, YesWaitsForTheFadeUnlessTheDelayIsSkipped) {
  DialogBox::Show("Q", "body", "Yes", "No", Record(), false, /*skipCallbackDelay=*/true);
  Advance(0.6);
  Layer().yesButton->TriggerClick();
  EXPECT_EQ(answers, (std::vector<Answer>{{true, false}})) << "same frame as the press";
  EXPECT_FALSE(DialogBox::showingDialog());

  // The first half left one answer here; without the clear, the last comparison would see two.
  answers.clear();
  DialogBox::Show("Q", "body", "Yes", "No", Record());
  Advance(0.6);
  Layer().yesButton->TriggerClick();
  // The two steps bracket the end of the exit fade: 0.45 s after the press there is no answer yet,
  // and at 0.45 + 0.1 = 0.55 s there is exactly one.
  Advance(0.45);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(DialogBox::showingDialog()) << "still showing during the exit fade";
  Advance(0.1);
  EXPECT_EQ(answers, (std::vector<Answer>{{true, false}}));
  EXPECT_FALSE(DialogBox::showingDialog());
}

TEST_F(Dialogs, NoAlwaysWaitsForTheFade) {
  // The last argument is the same skip flag that made yes answer in the frame of the press; for no
  // it has no effect.
  DialogBox::Show("Q", "body", "Yes", "No", Record(), false, true);
  Advance(0.6);
  Layer().noButton->TriggerClick();
  EXPECT_TRUE(answers.empty());
  Advance(0.55);
  EXPECT_EQ(answers, (std::vector<Answer>{{false, false}}));
}

TEST_F(Dialogs, KeepDialogAnswersAndStaysUpAndIgnoresTheCancelClose) {
  DialogBox::Show("T", "body", "OK", Record(), false, /*keepDialog=*/true);
  Advance(0.6);
  // Two presses without a frame between them give two answers, because the first press does not
  // close a kept dialog.
  Layer().okButton->TriggerClick();
  Layer().okButton->TriggerClick();
  EXPECT_EQ(answers, (std::vector<Answer>{{true, false}, {true, false}}));
  DialogBox::CloseDialogWithCancelCallback();
  Advance(1);
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_TRUE(Layer().dialogPanel->ActiveSelf());
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(Dialogs, CancelCloseAnswersAtOnceAsCancelled) {
  DialogBox::Show("T", "body", "Yes", "No", Record());
  Advance(0.6);
  DialogBox::CloseDialogWithCancelCallback();
  // The answer comes from inside the close call, before any time passes, while the dialog is
  // checked for being gone 0.6 s later. The count of one at the end shows that finishing the exit
  // does not answer again.
  EXPECT_EQ(answers, (std::vector<Answer>{{false, true}}));
  Advance(0.6);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(Dialogs, TheLoadingScreenRemovesADialogWithoutItsCallback) {
  DialogBox::Show("T", "body", "OK", Record());
  Advance(0.6);
  DialogBox::ShowLoadingScreen("wait");
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_FALSE(Layer().dialogPanel->ActiveSelf());
  // A second is long enough for a delayed callback to arrive, so the empty list means the answer
  // was discarded, not postponed.
  Advance(1);
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(DialogBox::showingLoadingScreen());
  // Unlike a second dialog request, a second loading request takes effect while the first is up:
  // it replaces the text.
  DialogBox::ShowLoadingScreen("still waiting");
  EXPECT_EQ(Layer().loadingText->GetText(), "still waiting");
}

TEST_F(Dialogs, BackCancelsACancellableLoadingScreenAndCallsBackOnceHalfASecondLater) {
  int cancels = 0;
  DialogBox::ShowLoadingScreen("wait", /*canCancel=*/true, [&] { ++cancels; });
  Advance(0.6);
  engine->GetInput().PressBack();
  // The key press is handled when a frame runs, so nothing is cancelled before this step. The
  // callback then falls between 0.4 s and 0.4 + 0.15 = 0.55 s later.
  Frames(1);
  EXPECT_FALSE(DialogBox::showingLoadingScreen());
  Advance(0.4);
  EXPECT_EQ(cancels, 0);
  Advance(0.15);
  EXPECT_EQ(cancels, 1);
  engine->GetInput().PressBack();
  Advance(1);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(Layer().loadingScreen->ActiveSelf());
}

TEST_F(Dialogs, BackDoesNotCancelALoadingScreenThatMayNotBeCancelled) {
  int cancels = 0;
  // A callback is supplied although cancelling is off, so a count of zero shows that the flag
  // blocks it.
  DialogBox::ShowLoadingScreen("wait", false, [&] { ++cancels; });
  Advance(0.6);
  engine->GetInput().PressBack();
  Advance(1);
  EXPECT_TRUE(DialogBox::showingLoadingScreen());
  EXPECT_EQ(cancels, 0);
}

TEST_F(Dialogs, AnAutomaticCloseEndsItsOwnDialogSilentlyAndNoOther) {
  DialogBox::Show("T", "first", "OK", Record(), /*autoClose=*/true);
  Advance(0.3);
  EXPECT_FALSE(Layer().okButton->GetGameObject().ActiveSelf()) << "no OK button on an automatic dialog";
  // The dialog has closed by itself by 0.3 + 2.3 = 2.6 s after the request.
  Advance(2.3);
  EXPECT_FALSE(DialogBox::showingDialog());
  EXPECT_TRUE(answers.empty());

  // A dropped automatic request must not close the dialog that is up.
  DialogBox::Show("T", "second", "OK", Record());
  Advance(0.2);
  DialogBox::Show("T", "dropped", "OK", Record(), true);
  // Three seconds exceed the 2.6 s in which the automatic dialog above closed, so a timer started
  // by the dropped request would have run out by now.
  Advance(3);
  EXPECT_TRUE(DialogBox::showingDialog());
  EXPECT_EQ(Layer().body->GetText(), "second");
}

TEST_F(Dialogs, ToastBreaksLongMessagesBeforeTheEighthWordAndHidesAfterItsTime) {
  DialogBox::ShowToastMessage(
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
      "fifteen sixteen");
  // The first line holds seven words and the second the other nine, so only one break is made,
  // however long the rest is.
  const std::string text = Layer().toastText->GetText();
  const auto lines = text.find('\n');
  ASSERT_NE(lines, std::string::npos);
  EXPECT_EQ(text.substr(lines + 1, 5), "eight");
  EXPECT_EQ(text.find('\n', lines + 1), std::string::npos) << "exactly two lines";
  DialogBox::ShowToastMessage("short message stays");
  EXPECT_EQ(Layer().toastText->GetText(), "short message stays");
  Advance(1.5);
  DialogBox::ShowToastMessage("replaced");  // restarts the timer
  // This is 1.5 + 1.9 = 3.4 s after the earlier toast but only 1.9 s after the new one. The new
  // toast is gone by 2.6 s, so an old timer still running would have hidden it here.
  Advance(1.9);
  EXPECT_TRUE(Layer().ToastShowing());
  EXPECT_EQ(Layer().toastText->GetText(), "replaced");
  Advance(0.7);
  EXPECT_FALSE(Layer().ToastShowing());
}

TEST_F(Dialogs, TheTablesToastsComeToThisLayer) {
  ruvo::ShowToastMessage("from the table", 2);
  EXPECT_EQ(Layer().toastText->GetText(), "from the table");
}

}  // namespace
}  // namespace ruvo::testing
