// A still of a 4-seat table made only of catalogue sprites, to judge the art in its place: the hand
// at hand size, opponents' cards at opponent size, pile, deck and glow, seats, timers and buttons.
#include "mock_table.h"

#include <cmath>

#include "platform/art/card_art.h"
#include "svg_compose.h"

namespace ruvo::art::tool {

std::string MockTableSvg(SpriteCatalogue& cat, bool withPicker) {
  const double W = 1280, H = 720;
  SvgComposer s(cat, W, H);
  s.Sprite("table_teal", W / 2, H / 2, W, H);
  const double px = 660, py = 320;
  s.Sprite("pile_circle", px, py, 300, 300);
  s.Sprite("running_color_b", px, py, 250, 250);
  s.Sprite("direction_clockwise", px, py, 430, 430, 0, 0.35);
  const char* pile[] = {"r2", "b2", "b7"};
  const double tilt[] = {80, 10, 100};
  for (int i = 0; i < 3; ++i)
    s.Sprite(CardSpriteName(pile[i]), px, py, 84, 126, tilt[i]);
  // the deck with its glow
  s.Sprite("deck_glow", px - 200, py, 130, 170);
  for (int i = 0; i < 4; ++i)
    s.Sprite("card_back", px - 200 - i * 1.5, py - i * 2, 84, 126);
  // opponents: left, top, right
  struct Seat {
    double x, y, cardsX, cardsY, dx, dy;
    int avatar;
    bool turn;
  } seats[] = {{90, 300, 90, 420, 12, 0, 3, true},
               {640, 70, 760, 70, 12, 0, 13, false},
               {1190, 300, 1190, 420, 12, 0, 10, false}};
  for (const Seat& seat : seats) {
    if (seat.turn) s.Sprite("turn_indicator", seat.x, seat.y, 150, 150);
    s.Sprite("avatar_" + std::to_string(seat.avatar), seat.x, seat.y, 80, 80);
    s.Sprite("timer_ring_track", seat.x, seat.y, 100, 100);
    if (seat.turn) s.Sprite("timer_ring", seat.x, seat.y, 100, 100, 0, 1, 0xFFD54AFF);
    s.Sprite("avatar_frame", seat.x, seat.y, 100, 100);
    s.Sprite("count_badge", seat.x + 38, seat.y + 34, 30, 30);
    for (int i = 0; i < 6; ++i)
      s.Sprite("card_back", seat.cardsX - 30 + i * seat.dx, seat.cardsY + i * seat.dy, 40, 60);
  }
  s.Sprite("pass_badge", 1190, 230, 90, 36);
  // the local hand, sorted, at hand size with the layout's 60-unit spacing
  const char* hand[] = {"g1", "g7", "r2", "r-", "b9", "b@", "y+", "y6", "##", "**"};
  const int n = 10;
  const double spacing = 60, startX = W / 2 - spacing * (n - 1) / 2;
  for (int i = 0; i < n; ++i)
    s.Sprite(CardSpriteName(hand[i]), startX + i * spacing, 610 - (i == 4 ? 24 : 0), 120, 180);
  s.Sprite("avatar_7", 120, 640, 80, 80);
  s.Sprite("avatar_frame", 120, 640, 100, 100);
  s.Sprite("button_shout", 1150, 560, 120, 120);
  s.Sprite("button_pass", 1150, 660, 170, 60);
  s.Sprite("button_round", 40, 40, 56, 56);
  s.Sprite("icon_pause", 40, 38, 30, 30);
  s.Sprite("icon_coins", 1200, 36, 40, 40);
  if (withPicker) {
    s.Raw("<rect width=\"1280\" height=\"720\" fill=\"#000000\" opacity=\"0.45\"/>");
    s.Sprite("color_picker", px, py, 280, 280);
    s.Sprite("color_picker_g", px, py, 280, 280, 0, 0.5, 0xFFFFFFFF);
  }
  return s.Document();
}

}  // namespace ruvo::art::tool
