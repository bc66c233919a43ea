// The deck: the list of card codes of one game, drawn by advancing a pointer (codes are never removed,
// so every code of the game can always be found in it), recycled codes appended behind the undrawn part.
// The same list is what the host of an online table shares.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cards/card.h"
#include "platform/engine/component.h"
#include "platform/engine/handle.h"
#include "platform/engine/math.h"

namespace ruvo::engine {
class GameObject;
class Random;
}  // namespace ruvo::engine

namespace ruvo {

// The pure list operations, shared by the component and the tests.
namespace deck_rules {
// NUM_OF_DECK packs in build order: per colour r, g, b, y one "0" then twice 1-9, "-", "@", "+"; then
// four "##" and four "**". 108 codes a pack.
std::vector<std::string> buildCodes(int numDecks);
// Draws an index uniformly from the remaining codes until none is left (the engine's Range(0, count)).
std::vector<std::string> shuffle(std::vector<std::string> codes, engine::Random& random);
// Moves the first number card (scanning from the front) to index numPlayers × 7, so that the first card
// turned up after the deal is a number card. Clamped to the end of a short list.
void applyFirstCardGuarantee(std::vector<std::string>& codes, int numPlayers);
bool isNumberCode(const std::string& code);
}  // namespace deck_rules

// One skin's card art: sprite names by rank 0-14, the Plus2 and WildPlus4 centre pictures, the tinted
// background and the four tints.
struct DeckAssetsReference {
  std::vector<std::string> mCardRankSprites;
  std::string mPlus2Sprite = "plus2_center";
  std::string mPlus4Sprite = "plus4_center";
  std::string mCardColor = "card_color";
  engine::Color red{0.86f, 0.16f, 0.16f, 1}, green{0.18f, 0.62f, 0.24f, 1}, yellow{0.96f, 0.78f, 0.1f, 1},
      blue{0.12f, 0.38f, 0.82f, 1};
  static DeckAssetsReference defaults();
};

// Builds an empty card object (named children "card_front" with "num_top", "num_center", "num_bottom",
// "card_color"; "card_back"; "state") with a Card component, under the given parent.
using CardTemplate = std::function<engine::GameObject*(engine::GameObject& parent)>;
engine::GameObject* buildDefaultCardObject(engine::GameObject& parent);

class Deck : public engine::Component {
 public:
  std::vector<CardTemplate> mCardTemplates{buildDefaultCardObject};
  engine::Handle<engine::GameObject> mDeckParent;
  int CARD_THEME = 0;
  int NUM_OF_DECK = 1;
  std::vector<std::string> mDeck;
  int mDeckTopPtr = 0;
  std::vector<DeckAssetsReference> mCardAssetRef{DeckAssetsReference::defaults()};

  // Builds and shuffles a new deck with the first-card guarantee for GameConsts::NUM_OF_PLAYERS seats,
  // drawing from the engine's game stream.
  void createDeck();
  void createDeck(engine::Random& random, int numPlayers);
  // The next undrawn card as a new card object, or null when the deck is exhausted.
  Card* getCard(bool active);
  // A new card object for the first code equal to `name` (the pointer does not move); null when the
  // deck never held that code.
  Card* getCard(const std::string& name);
  Card* getCard(const std::string& name, engine::GameObject& target);
  void setDeck(std::vector<std::string> list);
  void addToDeck(std::string code);
  // Exactly one undrawn card is left.
  bool isEmpty() const { return static_cast<int>(mDeck.size()) == mDeckTopPtr + 1; }
  int undrawnCount() const { return std::max(0, static_cast<int>(mDeck.size()) - mDeckTopPtr); }

  engine::Color getColor(const std::string& colorLetter) const;
  engine::Color getColor(CardColor color) const;

 private:
  Card* makeCard(const std::string& code, engine::GameObject& parent);
  const DeckAssetsReference& assets() const;
};

}  // namespace ruvo
