/*
 * Builds the shuffled list of card codes and turns codes into card objects when they are asked
 * for. createDeck() or setDeck() fills the list and puts the draw position at its start;
 * getCard(bool) then walks through it without removing codes. Looking a card up by name uses the
 * same list but leaves the draw position alone. Both ways end in makeCard(), which takes a
 * template object, sets the code and fills in the face from the current skin's assets.
 */
#include "cards/deck.h"

#include <algorithm>

#include "cards/game.h"
#include "platform/engine/engine.h"

namespace ruvo {

namespace deck_rules {

// Each colour has one 0 and two of the twelve other values, 1 + 2 * 12 = 25 cards; four colours
// make 100, and four of each wild bring a deck to 108.
std::vector<std::string> buildCodes(int numDecks) {
  static const char* kValues[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "-", "@", "+"};
  std::vector<std::string> codes;
  codes.reserve(108 * std::max(0, numDecks));
  for (int d = 0; d < numDecks; ++d) {
    for (const char* letter : {"r", "g", "b", "y"}) {
      codes.push_back(std::string(letter) + "0");
      for (int twice = 0; twice < 2; ++twice)
        for (const char* v : kValues)
          codes.push_back(std::string(letter) + v);
    }
    for (int i = 0; i < 4; ++i)
      codes.push_back("##");
    for (int i = 0; i < 4; ++i)
      codes.push_back("**");
  }
  return codes;
}

// Draws a random index among the codes that are left and moves that code to the output, so each
// one appears exactly once. One random number is used per code, so the same sequence of draws
// gives the same order.
std::vector<std::string> shuffle(std::vector<std::string> codes, engine::Random& random) {
  std::vector<std::string> out;
  out.reserve(codes.size());
  while (!codes.empty()) {
    const int i = random.Range(0, static_cast<int>(codes.size()));
    out.push_back(std::move(codes[i]));
    codes.erase(codes.begin() + i);
  }
  return out;
}

bool isNumberCode(const std::string& code) {
  return code.find_first_of("#*@-+") == std::string::npos;
}

// Puts the first number card at the position reached after seven cards for each player: with 4
// players, index 28, the 29th card. The other codes keep their order among themselves, and a list
// without a number card stays unchanged.
void applyFirstCardGuarantee(std::vector<std::string>& codes, int numPlayers) {
  auto it = std::find_if(codes.begin(), codes.end(), isNumberCode);
  if (it == codes.end()) return;
  std::string code = std::move(*it);
  codes.erase(it);
  // Computed after the erase, so the limit is the shortened list: with fewer codes than that, the
  // card goes to the end.
  const size_t at = std::min(codes.size(), static_cast<size_t>(std::max(0, numPlayers) * 7));
  codes.insert(codes.begin() + at, std::move(code));
}

}  // namespace deck_rules

DeckAssetsReference DeckAssetsReference::defaults() {
  DeckAssetsReference a;
  // The position in the list is the rank itself, 0 to 9 for numbers and 10 to 14 for the action
  // and wild cards, as makeCard() looks it up.
  for (int r = 0; r <= 14; ++r)
    a.mCardRankSprites.push_back("rank_" + std::to_string(r));
  return a;
}

// The child names are the ones Card searches for when it turns or disables a card. "state" starts
// inactive, so a new card looks enabled.
engine::GameObject* buildDefaultCardObject(engine::GameObject& parent) {
  auto* card = parent.CreateChild("card");
  card->GetTransform().MakeRect();
  card->GetTransform().SetSize({120, 180});
  auto* front = card->CreateChild("card_front");
  for (const char* part : {"card_color", "num_top", "num_center", "num_bottom"})
    front->CreateChild(part);
  card->CreateChild("card_back");
  card->CreateChild("state")->SetActive(false);
  card->AddComponent<Card>();
  return card;
}

void Deck::createDeck() {
  createDeck(GetEngine().GameRandom(), GameConsts::NUM_OF_PLAYERS);
}

void Deck::createDeck(engine::Random& random, int numPlayers) {
  mDeck.clear();
  mDeckTopPtr = 0;
  mDeck = deck_rules::shuffle(deck_rules::buildCodes(NUM_OF_DECK), random);
  // Has to follow the shuffle, which would otherwise move the placed number card away again.
  deck_rules::applyFirstCardGuarantee(mDeck, numPlayers);
}

// A skin index outside the list takes the last entry; an empty list takes the built-in defaults.
// The result is a reference into the list, so it must not be kept while mCardAssetRef changes.
const DeckAssetsReference& Deck::assets() const {
  static const DeckAssetsReference fallback = DeckAssetsReference::defaults();
  const int skin = Game::currentSkinIndex();
  if (skin >= 0 && skin < static_cast<int>(mCardAssetRef.size())) return mCardAssetRef[skin];
  return mCardAssetRef.empty() ? fallback : mCardAssetRef.back();
}

// mCardTemplates must hold at least one template, because a CARD_THEME out of range falls back to
// the first. The template must return an object; a missing Card component is added.
Card* Deck::makeCard(const std::string& code, engine::GameObject& parent) {
  const CardTemplate& make = (CARD_THEME >= 0 && CARD_THEME < static_cast<int>(mCardTemplates.size()))
                                 ? mCardTemplates[CARD_THEME]
                                 : mCardTemplates.front();
  engine::GameObject* object = make(parent);
  auto* card = object->GetComponent<Card>();
  if (!card) card = object->AddComponent<Card>();
  card->setCode(code);
  object->SetName(code);
  auto& t = object->GetTransform();
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalEulerAngles({0, 0, 0});

  const DeckAssetsReference& a = assets();
  // A rank without a sprite gives an empty name instead of reading past the list.
  auto sprite = [&](int rank) {
    return rank >= 0 && rank < static_cast<int>(a.mCardRankSprites.size()) ? a.mCardRankSprites[rank]
                                                                           : std::string();
  };
  CardFaceLook& f = card->mFace;
  // The rank's sprite fills all three places first; the two lines below then replace the centre
  // for Plus2 and WildPlus4, so they must stay after it.
  f.numTop = f.numCenter = f.numBottom = sprite(card->mRank);
  if (card->isPlus2Card()) f.numCenter = a.mPlus2Sprite;
  if (card->isWild4Card()) f.numCenter = a.mPlus4Sprite;
  f.colorSprite = a.mCardColor;
  // Wilds are tinted black directly because their code has no colour letter; "r7" is looked up by
  // its "r".
  f.colorTint = card->isAnyWild() ? engine::Color{0, 0, 0, 1} : getColor(code.substr(0, 1));
  return card;
}

// Returns null once the list is used up and does not refill it. The draw position moves on, but
// the drawn code stays in mDeck.
Card* Deck::getCard(bool active) {
  if (mDeckTopPtr < 0 || mDeckTopPtr >= static_cast<int>(mDeck.size())) return nullptr;
  // Without an assigned parent the card is created under the deck's own object.
  engine::GameObject* parent = mDeckParent ? mDeckParent.Get() : &GetGameObject();
  Card* card = makeCard(mDeck[mDeckTopPtr], *parent);
  ++mDeckTopPtr;
  card->GetGameObject().SetActive(active);
  return card;
}

Card* Deck::getCard(const std::string& name) {
  engine::GameObject* parent = mDeckParent ? mDeckParent.Get() : &GetGameObject();
  return getCard(name, *parent);
}

Card* Deck::getCard(const std::string& name, engine::GameObject& target) {
  // Searches the whole list, including codes already drawn. Nothing is used up: the same name can
  // be asked for again, and a later draw may still produce it.
  if (std::find(mDeck.begin(), mDeck.end(), name) == mDeck.end()) return nullptr;
  Card* card = makeCard(name, target);
  card->GetTransform().SetLocalScale({1, 1, 1});
  return card;
}

// Takes the order as given, without a shuffle or the first-card placement, and starts drawing from
// its beginning.
void Deck::setDeck(std::vector<std::string> list) {
  mDeck = std::move(list);
  mDeckTopPtr = 0;
}

// The code is drawn after those still waiting. On a used-up deck it makes the next draw succeed:
// with 108 of 108 drawn, it lands at index 108, where the draw position stands.
void Deck::addToDeck(std::string code) {
  mDeck.push_back(std::move(code));
}

// A letter missing from the map counts as Black, which takes the default branch of the overload
// below.
engine::Color Deck::getColor(const std::string& colorLetter) const {
  auto it = GameConsts::COLOR_STRING_MAP.find(colorLetter);
  return getColor(it == GameConsts::COLOR_STRING_MAP.end() ? CardColor::Black : it->second);
}

engine::Color Deck::getColor(CardColor color) const {
  const DeckAssetsReference& a = assets();
  switch (color) {
    case CardColor::Red:
      return a.red;
    case CardColor::Green:
      return a.green;
    case CardColor::Blue:
      return a.blue;
    case CardColor::Yellow:
      return a.yellow;
    default:
      return {1, 0, 0, 1};
  }
}

}  // namespace ruvo
