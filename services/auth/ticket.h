// Session tickets: a player id and an expiry signed with HMAC-SHA256 under the server's secret.
// Text form: base64url(payload) "." base64url(mac), payload = "1:" expiry-seconds ":" player id.
// The backend issues a ticket at login; the room and chat handshakes and every backend call verify it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::services {

using Clock = std::chrono::system_clock;

struct TicketClaims {
  std::string playerId;
  Clock::time_point expiresAt;
};

enum class TicketError { kNone, kMalformed, kBadSignature, kExpired };

// Words for logs and error replies; never contains the ticket itself.
std::string_view TicketErrorText(TicketError error);

struct TicketCheck {
  TicketError error = TicketError::kNone;
  TicketClaims claims;  // filled only when error == kNone
  bool Ok() const { return error == TicketError::kNone; }
};

class TicketAuthority {
 public:
  // Smallest secret accepted, in bytes: shorter keys make HMAC guessable.
  static constexpr size_t kMinSecretBytes = 16;
  // Longest player id a ticket may carry.
  static constexpr size_t kMaxPlayerIdBytes = 128;

  // A configured secret (any bytes, at least kMinSecretBytes). Empty optional when it is too short.
  static std::optional<TicketAuthority> FromSecret(std::string_view secret);

  // The secret from configuration when given; otherwise the one in `dataDir`/ticket_secret, created there
  // (32 random bytes, hex, file mode 0600) on first start. On failure returns nothing and says why in
  // `whyNot` (the message never contains the secret).
  static std::optional<TicketAuthority> LoadOrCreate(const std::filesystem::path& dataDir,
                                                     std::string_view configuredSecret, std::string* whyNot);

  // The secret in `file`, which the nodes of a cluster share (trailing white space ignored). Refused when
  // the file is missing, too short, or readable by every user of the machine; `whyNot` says which (never
  // the secret).
  static std::optional<TicketAuthority> FromFile(const std::filesystem::path& file, std::string* whyNot);

  // A ticket for `playerId` valid until now + ttl. An empty or oversized id gives an empty string.
  std::string Issue(std::string_view playerId, std::chrono::seconds ttl, Clock::time_point now) const;

  // Checks form, signature (constant-time) and expiry, in that order.
  TicketCheck Verify(std::string_view ticket, Clock::time_point now) const;

 private:
  explicit TicketAuthority(std::string secret) : secret_(std::move(secret)) {}
  std::vector<unsigned char> Mac(std::string_view payload) const;

  std::string secret_;
};

}  // namespace ruvo::services
