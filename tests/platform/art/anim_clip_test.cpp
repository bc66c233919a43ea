/*
 * Parses animation clips from JSON and samples them at chosen times. ParseClip and LoadClipFile
 * give a clip or fill an error string, Find picks a sequence by name, and SampleSequence turns
 * that sequence and a time in seconds into the layers showing at that moment. The first tests
 * share one small inline clip, whose numbers the expected values are worked out from. The last
 * test runs the same path over the clip files in the asset directory and checks their sprites
 * against the catalogue.
 */
#include "platform/art/anim_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/art/sprite_catalogue.h"

namespace ruvo::art {
namespace {

// A key is [time, value] with an optional ease, and the ease governs the stretch from that key to
// the next one, not the stretch leading up to it. A plain number, as for opacity, stands for a
// constant track. The first layer has no start or end and shows for the whole sequence, while
// "late" shows only between 0.5 and 0.8 s. Changing a number here changes the results expected
// below.
constexpr const char* kClip = R"({
  "size": [200, 100],
  "sequences": {
    "pop": {"duration": 1.0, "layers": [
      {"sprite": "dot", "size": [20, 10], "tint": "#FF000080",
       "x": [[0, 0], [0.5, 100, "hold"], [1.0, 50]],
       "scale": [[0, 0, "quadOut"], [1.0, 2]],
       "opacity": 0.5},
      {"sprite": "late", "size": [4, 4], "start": 0.5, "end": 0.8}
    ]},
    "spin": {"duration": 2.0, "loop": true, "layers": [
      {"sprite": "dot", "size": [10, 10], "rotation": [[0, 0], [2.0, 360]]}
    ]}
  }
})";

TEST(AnimClip, ParsesSequencesLayersAndKeys) {
  std::string error;
  auto clip = ParseClip(kClip, &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_FLOAT_EQ(clip->width, 200);
  EXPECT_EQ(clip->SequenceNames(), (std::vector<std::string>{"pop", "spin"}));
  // Both sequences use "dot", but the set holds it once.
  EXPECT_EQ(clip->SpriteNames(), (std::set<std::string>{"dot", "late"}));
  EXPECT_EQ(clip->Find(""), nullptr) << "the empty sequence name plays nothing";
  EXPECT_EQ(clip->Find("nope"), nullptr);
  const Sequence* pop = clip->Find("pop");
  ASSERT_TRUE(pop);
  EXPECT_FALSE(pop->loop);
  ASSERT_EQ(pop->layers.size(), 2u);
  // Tint is packed with red in the top byte and alpha in the lowest, so "#FF000080" is full red at
  // alpha 0x80.
  EXPECT_EQ(pop->layers[0].tint, 0xFF000080u);
}

TEST(AnimClip, SamplesEasedAndHeldKeysAndLayerLifetimes) {
  auto clip = ParseClip(kClip);
  ASSERT_TRUE(clip);
  const Sequence& pop = *clip->Find("pop");
  // One vector serves all the samples below. Its size falls from 2 back to 1 later on, so each
  // call has to replace the previous contents and not append to them.
  std::vector<LayerState> out;

  SampleSequence(pop, 0.25f, out);
  ASSERT_EQ(out.size(), 1u) << "the late layer has not started";
  EXPECT_FLOAT_EQ(out[0].x, 50);  // linear half way to 100
  // The scale track has a single segment of one second, so progress at 0.25 s is 0.25. The eased
  // progress is multiplied by the end value 2 and then by the layer's width of 20. With the usual
  // quad-out curve, 1 - 0.75 * 0.75 = 0.4375, which gives a scale of 0.875 and a width of 17.5.
  const float scale = 2 * ApplyEase(Ease::QuadOut, 0.25f);
  EXPECT_NEAR(out[0].width, 20 * scale, 1e-4);
  EXPECT_FLOAT_EQ(out[0].opacity, 0.5f);

  // 0.75 s falls inside the late layer's window and also inside the held stretch of x.
  // Interpolating there would give 75, half way from 100 to 50.
  SampleSequence(pop, 0.75f, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].x, 100) << "a held key keeps its value until the next key";
  EXPECT_EQ(*out[1].sprite, "late");

  SampleSequence(pop, 5.0f, out);  // past the end: the last frame, the late layer gone
  ASSERT_EQ(out.size(), 1u);
  // Time stops at the duration, so x rests on its last key, 50 at 1.0 s.
  EXPECT_FLOAT_EQ(out[0].x, 50);
  // The end is inclusive: a sequence counts as finished at exactly its duration.
  EXPECT_TRUE(SequenceFinished(pop, 1.0f));
  EXPECT_FALSE(SequenceFinished(pop, 0.99f));

  const Sequence& spin = *clip->Find("spin");
  SampleSequence(spin, 2.5f, out);  // loops: 0.5 s into the second turn
  ASSERT_EQ(out.size(), 1u);
  // 2.5 s wraps to 0.5 s in a 2 s loop, a quarter of the way to 360 degrees.
  EXPECT_NEAR(out[0].rotation, 90, 1e-3);
  // A looping sequence does not finish, however late the time.
  EXPECT_FALSE(SequenceFinished(spin, 100));
  SampleSequence(spin, -1.0f, out);  // before the start: the first frame
  EXPECT_FLOAT_EQ(out[0].rotation, 0);
  // NaN compares false with every number, so a plain range check can let it through. It has to
  // land on the first frame, as a negative time does.
  SampleSequence(spin, std::nanf(""), out);
  EXPECT_FLOAT_EQ(out[0].rotation, 0);
}

TEST(AnimClip, EasesStartAndEndWhereTheyShould) {
  for (const char* name :
       {"linear", "quadIn", "quadOut", "quadInOut", "cubicIn", "cubicOut", "cubicInOut", "sineIn", "sineOut",
        "sineInOut", "backIn", "backOut", "elasticOut", "bounceOut", "hold"}) {
    // Every curve must map 0 to 0 and 1 to 1, or a track would miss its key values where two
    // segments meet. Even "hold" obeys this: it has to reach 1 at the very end.
    auto ease = EaseFromName(name);
    ASSERT_TRUE(ease) << name;
    EXPECT_NEAR(ApplyEase(*ease, 0), 0, 1e-4) << name;
    EXPECT_NEAR(ApplyEase(*ease, 1), 1, 1e-4) << name;
  }
  EXPECT_FALSE(EaseFromName("wobbly"));
  // Eased progress may leave the range 0 to 1, so code using it can't assume that a value stays
  // between its two keys.
  EXPECT_GT(ApplyEase(Ease::BackOut, 0.7f), 1.0f) << "back overshoots";
}

TEST(AnimClip, RejectsBadClipsWithAReason) {
  // From the third row on, the JSON is well formed and breaks one rule, so a row fails for the
  // reason it names. In "key after the end", for example, the key sits at 2 s in a sequence
  // lasting 1 s.
  const struct {
    const char* what;
    const char* json;
  } cases[] = {
      {"not JSON", "{"},
      {"not an object", "[1,2]"},
      {"no size", R"({"sequences": {"a": {"duration": 1, "layers": []}}})"},
      {"no sequences", R"({"size": [1, 1], "sequences": {}})"},
      {"empty sequence name", R"({"size": [1, 1], "sequences": {"": {"duration": 1, "layers": []}}})"},
      {"zero duration", R"({"size": [1, 1], "sequences": {"a": {"duration": 0, "layers": []}}})"},
      {"loop not a bool",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "loop": 1, "layers": []}}})"},
      {"layer without sprite",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"size": [1, 1]}]}}})"},
      {"layer without size",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x"}]}}})"},
      {"key after the end",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x", "size": [1, 1], "x": [[2, 0]]}]}}})"},
      {"keys backwards",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x", "size": [1, 1], "x": [[0.5, 0], [0.2, 1]]}]}}})"},
      {"unknown ease",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x", "size": [1, 1], "x": [[0, 0, "zigzag"]]}]}}})"},
      {"opacity above one",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x", "size": [1, 1], "opacity": 3}]}}})"},
      {"bad tint",
       R"({"size": [1, 1], "sequences": {"a": {"duration": 1, "layers": [{"sprite": "x", "size": [1, 1], "tint": "#12345G"}]}}})"},
      {"string where a number goes",
       R"({"size": ["1", 1], "sequences": {"a": {"duration": 1, "layers": []}}})"},
      {"huge size", R"({"size": [1e12, 1], "sequences": {"a": {"duration": 1, "layers": []}}})"},
  };
  for (const auto& c : cases) {
    // A fresh string for each row, so that a message left by an earlier row can't pass for this
    // one's.
    std::string error;
    EXPECT_FALSE(ParseClip(c.json, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::string error;
  EXPECT_FALSE(LoadClipFile("/nonexistent/clip.json", &error));
  EXPECT_FALSE(error.empty());
}

// The clips the table and seats play, with the sequence names they ask for, and only sprites that
// exist in the art.
TEST(AnimClip, CommittedClipsHaveTheSequencesTheGameNames) {
  const std::string dir = std::string(RUVO_ASSET_DIR) + "/anim/";
  // Loading problems are discarded here; a sprite that could not be loaded shows up below, when
  // Has is asked for it.
  auto cat = SpriteCatalogue::LoadDirectory(std::string(RUVO_ASSET_DIR) + "/art", nullptr);
  const struct {
    const char* file;
    std::vector<std::string> sequences;
  } clips[] = {
      {"action.json", {"card_common_particle"}},
      {"wild_reverse.json", {"plus_wild", "reverse"}},
      {"seat_action.json", {"plus_four", "plus_two", "skip"}},
      {"shout.json", {"shout"}},
      {"coins.json", {"DisableFreeChips", "FreeChips", "com_coin_add", "com_coin_deduct"}},
      {"win.json", {"win"}},
  };
  for (const auto& c : clips) {
    std::string error;
    auto clip = LoadClipFile(dir + c.file, &error);
    ASSERT_TRUE(clip) << error;
    // The whole list is compared, so a sequence added to a file fails the test as much as a
    // missing one. Names are listed in byte order, capitals before lower case.
    EXPECT_EQ(clip->SequenceNames(), c.sequences) << c.file;
    for (const auto& sprite : clip->SpriteNames())
      EXPECT_TRUE(cat.Has(sprite)) << c.file << " uses " << sprite;
    for (const auto& name : c.sequences) {
      const Sequence& seq = *clip->Find(name);
      std::vector<LayerState> mid;
      // Samples at 30% of the duration, 0.3 s into a one-second sequence, where at least one layer
      // has to be showing.
      SampleSequence(seq, seq.duration * 0.3f, mid);
      EXPECT_FALSE(mid.empty()) << c.file << " " << name << " shows nothing";
      // A sequence that plays once stays on its last frame, so whatever is still opaque there
      // would remain on screen. Layers must have faded below 0.05 by then; names beginning with
      // "com_coin" are exempt, rfind with position 0 being a prefix test.
      if (!seq.loop) {
        std::vector<LayerState> end;
        SampleSequence(seq, seq.duration, end);
        for (const auto& l : end)
          EXPECT_TRUE(l.opacity < 0.05f || name.rfind("com_coin", 0) == 0)
              << c.file << " " << name << " leaves " << *l.sprite << " on screen";
      }
    }
  }
}

}  // namespace
}  // namespace ruvo::art
