/*
 * Checks how toast messages are wrapped, how the layer fades and restarts its timer as the harness
 * advances time, and how a static sink receives messages instead.
 */
#include "common/toast.h"

#include <gtest/gtest.h>

#include "platform/engine/harness.h"

namespace ruvo {
namespace {

TEST(ToastFormatTest, FifteenWordsOrMoreBreakBeforeTheEighth) {
  EXPECT_EQ(FormatToastMessage("two words"), "two words");
  const std::string fourteen = "a b c d e f g h i j k l m n";
  EXPECT_EQ(FormatToastMessage(fourteen), fourteen);
  // Sixteen words: the line breaks after the seventh, and every word keeps a space after it, even
  // the last.
  EXPECT_EQ(FormatToastMessage("w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16"),
            "w1 w2 w3 w4 w5 w6 w7 \nw8 w9 w10 w11 w12 w13 w14 w15 w16 ");
}

TEST(ToastLayerTest, FadesInStaysAndFadesOut) {
  engine::Harness h;
  auto* layer = h.GetEngine().CreateObject("toast")->AddComponent<ToastLayer>();
  h.Frames(1);
  ShowToastMessage("hello", 2.0f);
  EXPECT_TRUE(layer->showing());
  EXPECT_EQ(layer->text(), "hello");
  h.Advance(0.6);
  EXPECT_FLOAT_EQ(layer->opacity(), 1.0f);
  h.Advance(1.0);
  ShowToastMessage("again", 2.0f);  // replaces the text and restarts the timer
  // This is 3.5 s after the first toast, past its 2 s, so only a restarted timer keeps the layer
  // showing.
  h.Advance(1.9);
  EXPECT_TRUE(layer->showing());
  EXPECT_EQ(layer->text(), "again");
  h.Advance(0.7);
  EXPECT_FALSE(layer->showing());
  EXPECT_FLOAT_EQ(layer->opacity(), 0.0f);
}

TEST(ToastLayerTest, ASinkTakesOverTheToasts) {
  std::vector<std::string> got;
  Toasts::sink = [&](const std::string& m, float) { got.push_back(m); };
  ShowToastMessage("to the dialog box");
  // The sink is static and its lambda refers to the local vector, so it must be cleared before the
  // test returns.
  Toasts::sink = nullptr;
  EXPECT_EQ(got, std::vector<std::string>{"to the dialog box"});
}

}  // namespace
}  // namespace ruvo
