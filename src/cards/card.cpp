/*
 * Turns a card code into rank, type and colour, and shows a card's state by switching named child
 * objects on and off. setCode() keeps the code and its derived values in step, so the code should
 * be changed through it. Reading is lenient while isValidCardCode() is strict, so a code from
 * outside needs that check first.
 */
#include "cards/card.h"

#include <charconv>

#include "platform/engine/object.h"

namespace ruvo {

CardValues readCardCode(std::string_view code) {
  CardValues v;
  if (code.find('r') != std::string_view::npos)
    v.color = CardColor::Red;
  else if (code.find('g') != std::string_view::npos)
    v.color = CardColor::Green;
  else if (code.find('b') != std::string_view::npos)
    v.color = CardColor::Blue;
  else if (code.find('y') != std::string_view::npos)
    v.color = CardColor::Yellow;
  else
    v.color = CardColor::Black;

  // substr(1) on an empty view would throw, hence the test. The first character is left out of the
  // value: "r7" gives "7" and "##" gives "#".
  const std::string_view value = code.empty() ? code : code.substr(1);
  if (value.find('-') != std::string_view::npos) {
    v.type = CardType::Skip, v.rank = 10;
  } else if (value.find('@') != std::string_view::npos) {
    v.type = CardType::Reverse, v.rank = 11;
  } else if (value.find('+') != std::string_view::npos) {
    v.type = CardType::Plus2, v.rank = 12;
  } else if (value.find('#') != std::string_view::npos) {
    // Replaces the Black that the colour search gave a code without a colour letter.
    v.type = CardType::Wild, v.rank = 13, v.color = CardColor::None;
  } else if (value.find('*') != std::string_view::npos) {
    v.type = CardType::WildPlus4, v.rank = 14, v.color = CardColor::None;
  } else {
    // from_chars leaves `n` alone when it finds no number or one too large for int, so the 0 set
    // here is the result then.
    int n = 0;
    std::from_chars(value.data(), value.data() + value.size(), n);
    v.type = CardType::Normal, v.rank = n;
  }
  return v;
}

// The wild codes are tested first because they lack a colour letter; "r#" is rejected although
// readCardCode() would read it as a wild.
bool isValidCardCode(std::string_view code) {
  if (code == "##" || code == "**") return true;
  if (code.size() != 2) return false;
  if (std::string_view("rgby").find(code[0]) == std::string_view::npos) return false;
  return (code[1] >= '0' && code[1] <= '9') || code[1] == '-' || code[1] == '@' || code[1] == '+';
}

void Card::setCode(std::string code) {
  // Must come before the move below, since the reader looks at the characters of `code`.
  const CardValues v = readCardCode(code);
  mRank = v.rank;
  mType = v.type;
  mColor = v.color;
  mCardStr = std::move(code);
}

namespace {
// A missing child is skipped, so the methods below also work on a card object without these parts.
void setChildActive(engine::GameObject& o, std::string_view name, bool active) {
  if (auto* c = o.FindChild(name)) c->SetActive(active);
}
}  // namespace

void Card::turnFaceUp() {
  setChildActive(GetGameObject(), "card_front", true);
  setChildActive(GetGameObject(), "card_back", false);
}

void Card::turnFaceDown() {
  setChildActive(GetGameObject(), "card_front", false);
  setChildActive(GetGameObject(), "card_back", true);
}

// A card without a "card_front" child counts as face down.
bool Card::isFaceUp() const {
  auto* front = GetGameObject().FindChild("card_front");
  return front && front->ActiveSelf();
}

// Shows the "state" child over the card; the card object itself stays active.
void Card::disable() {
  setChildActive(GetGameObject(), "state", true);
}
void Card::enable() {
  setChildActive(GetGameObject(), "state", false);
}

void Card::onSelect() {
  mIsSelected = !mIsSelected;
  auto p = GetTransform().LocalPosition();
  GetTransform().SetLocalPosition({p.x, p.y, 0});
}

// Moves the card only: mIsSelected keeps its value, so a selected card still needs onSelect() to
// be deselected.
void Card::resetState() {
  auto p = GetTransform().LocalPosition();
  GetTransform().SetLocalPosition({p.x, 0, 0});
}

}  // namespace ruvo
