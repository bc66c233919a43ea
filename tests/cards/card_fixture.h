// Card objects from codes on a headless engine, for the rules tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/card.h"
#include "cards/ruvo_player.h"
#include "platform/engine/harness.h"

namespace ruvo::testing {

// Base fixture that turns codes into Card components on child objects of one root, each child
// named after its code. The engine owns the objects; tests hold plain pointers.
class CardFixture : public ::testing::Test {
 protected:
  Card* make(const std::string& code) {
    auto* o = root_->CreateChild(code);
    auto* c = o->AddComponent<Card>();
    c->setCode(code);
    return c;
  }
  std::vector<Card*> cards(const std::vector<std::string>& codes) {
    std::vector<Card*> out;
    for (const auto& c : codes)
      out.push_back(make(c));
    return out;
  }
  void give(RuvoPlayer& p, const std::vector<std::string>& codes) {
    for (auto* c : cards(codes))
      p.addCard(c);
  }

  engine::Harness harness_;
  // Must stay declared after harness_, since members initialise in order and this one needs the
  // engine.
  engine::GameObject* root_ = harness_.GetEngine().CreateObject("root");
};

}  // namespace ruvo::testing
