#include "services/storage/store_rules.h"

#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>

namespace ruvo::storage {

std::string NewPlayerId() {
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw StoreUnavailable("no random source for a player id");
  char text[17];
  for (int i = 0; i < 8; ++i)
    std::snprintf(text + 2 * i, 3, "%02X", bytes[i]);
  return std::string(text, 16);
}

std::optional<int64_t> ParseCounter(const std::string& text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string OutcomeText(bool done) {
  return done ? "1" : "0";
}
std::string OutcomeText(const CurrencyChange& change) {
  return std::to_string(static_cast<int>(change.outcome)) + " " + std::to_string(change.balance);
}
std::string OutcomeText(FriendOutcome outcome) {
  return std::to_string(static_cast<int>(outcome));
}
void ParseOutcome(const std::string& text, bool* done) {
  *done = text == "1";
}
void ParseOutcome(const std::string& text, CurrencyChange* change) {
  int outcome = 0;
  long long balance = 0;
  std::sscanf(text.c_str(), "%d %lld", &outcome, &balance);
  *change = {static_cast<CurrencyOutcome>(outcome), balance};
}
void ParseOutcome(const std::string& text, FriendOutcome* outcome) {
  *outcome = static_cast<FriendOutcome>(std::atoi(text.c_str()));
}

}  // namespace ruvo::storage
