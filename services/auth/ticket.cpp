/*
 * Obtains the server's signing secret, then signs and checks tickets with it. The three factories
 * differ in where the secret comes from, but all end in FromSecret, which enforces the minimum
 * length. Issue and Verify meet in Mac, which signs the raw payload before base64url is applied,
 * so both must agree on the payload's exact bytes. The authority holds nothing but the secret:
 * tickets are not recorded, and processes with the same secret accept each other's tickets.
 */
#include "services/auth/ticket.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#include "services/auth/base64url.h"

namespace ruvo::services {
namespace {

constexpr std::string_view kSecretFileName = "ticket_secret";
constexpr std::string_view kVersionPrefix = "1:";
constexpr size_t kSecretBytes = 32;
// Bounds the decoding work on untrusted input. The longest ticket Verify can accept has a payload
// of 2 + 13 + 1 + 128 = 144 bytes, so 192 characters, a dot and 43 for the MAC: 236.
constexpr size_t kMaxTicketChars = 512;
// Far beyond any real expiry, and small enough that converting to the clock's ticks cannot overflow.
constexpr int64_t kMaxExpirySeconds = int64_t{1} << 40;

std::string ToHex(const unsigned char* bytes, size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

// Trailing line ends and spaces are dropped so that a file ending in a newline yields the same key
// as the bare text. A configured secret gets no such trimming. Length is left to FromSecret, so an
// empty file returns an empty string here.
std::optional<std::string> ReadSecretFile(const std::filesystem::path& path, std::string* whyNot) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *whyNot = "cannot read the ticket secret file " + path.string();
    return std::nullopt;
  }
  std::string secret((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' ')) {
    secret.pop_back();
  }
  return secret;
}

std::optional<std::string> CreateSecretFile(const std::filesystem::path& path, std::string* whyNot) {
  unsigned char raw[kSecretBytes];
  if (RAND_bytes(raw, sizeof raw) != 1) {
    *whyNot = "the system random source failed while creating the ticket secret";
    return std::nullopt;
  }
  // The 64 hex characters themselves are the HMAC key; they are never turned back into 32 bytes.
  // This run and later ones that read the file therefore use the same key.
  const std::string secret = ToHex(raw, sizeof raw);
  OPENSSL_cleanse(raw, sizeof raw);
  // O_EXCL: two servers starting on one data directory never overwrite each other's secret.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    // Another process created the file after the caller looked for it, so its secret is adopted
    // and the one generated here is dropped.
    if (errno == EEXIST) return ReadSecretFile(path, whyNot);
    *whyNot = "cannot create the ticket secret file " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  const std::string line = secret + "\n";
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  const bool closed = ::close(fd) == 0;
  // A partly written file is removed, otherwise the next start would load a truncated secret and
  // sign with a different key.
  if (!written || !closed) {
    *whyNot = "cannot write the ticket secret file " + path.string();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::nullopt;
  }
  return secret;
}

}  // namespace

std::string_view TicketErrorText(TicketError error) {
  switch (error) {
    case TicketError::kNone:
      return "valid";
    case TicketError::kMalformed:
      return "malformed ticket";
    case TicketError::kBadSignature:
      return "ticket signature does not match";
    case TicketError::kExpired:
      return "ticket expired";
  }
  return "unknown ticket error";
}

// The length counts bytes, not randomness. The constructor is private, so the factories cannot
// skip this check.
std::optional<TicketAuthority> TicketAuthority::FromSecret(std::string_view secret) {
  if (secret.size() < kMinSecretBytes) return std::nullopt;
  return TicketAuthority(std::string(secret));
}

std::optional<TicketAuthority> TicketAuthority::LoadOrCreate(const std::filesystem::path& dataDir,
                                                             std::string_view configuredSecret,
                                                             std::string* whyNot) {
  std::string ignored;
  if (!whyNot) whyNot = &ignored;
  // A configured secret takes precedence and leaves the disk untouched. One that is too short is
  // an error and does not fall back to the file.
  if (!configuredSecret.empty()) {
    auto authority = FromSecret(configuredSecret);
    if (!authority) {
      *whyNot = "the configured ticket secret is shorter than " + std::to_string(kMinSecretBytes) + " bytes";
    }
    return authority;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    *whyNot = "cannot create the data directory " + dataDir.string() + ": " + ec.message();
    return std::nullopt;
  }
  const auto path = dataDir / kSecretFileName;
  // If exists() itself fails it returns false, and CreateSecretFile still reads a file that turns
  // out to be there.
  auto secret =
      std::filesystem::exists(path, ec) ? ReadSecretFile(path, whyNot) : CreateSecretFile(path, whyNot);
  if (!secret) return std::nullopt;
  auto authority = FromSecret(*secret);
  if (!authority)
    *whyNot = "the ticket secret in " + path.string() + " is too short; delete it to make a new one";
  return authority;
}

// Unlike LoadOrCreate this never creates the file: a node that made its own secret would reject
// the tickets of the others.
std::optional<TicketAuthority> TicketAuthority::FromFile(const std::filesystem::path& file,
                                                         std::string* whyNot) {
  std::string ignored;
  if (!whyNot) whyNot = &ignored;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    *whyNot = "cannot read the ticket secret file " + file.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Anyone holding the secret can sign a ticket for any player.
  if (info.st_mode & S_IROTH) {
    *whyNot = "the ticket secret file " + file.string() + " is readable by every user; chmod o-r it";
    return std::nullopt;
  }
  auto secret = ReadSecretFile(file, whyNot);
  if (!secret) return std::nullopt;
  auto authority = FromSecret(*secret);
  if (!authority) {
    *whyNot = "the ticket secret in " + file.string() + " is shorter than " +
              std::to_string(kMinSecretBytes) + " bytes";
  }
  return authority;
}

// The buffer has room for OpenSSL's largest digest and is then cut to the length HMAC reports, 32
// bytes for SHA-256. Verify relies on that size when comparing.
std::vector<unsigned char> TicketAuthority::Mac(std::string_view payload) const {
  std::vector<unsigned char> mac(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac.data(), &length);
  mac.resize(length);
  return mac;
}

std::string TicketAuthority::Issue(std::string_view playerId, std::chrono::seconds ttl,
                                   Clock::time_point now) const {
  if (playerId.empty() || playerId.size() > kMaxPlayerIdBytes) return {};
  // Fractions of a second are cut off: now = 1000.7 s with a ttl of 60 s gives 1060, so a ticket
  // may end up to a second early.
  const auto expiry =
      std::chrono::duration_cast<std::chrono::seconds>((now + ttl).time_since_epoch()).count();
  std::string payload(kVersionPrefix);
  payload += std::to_string(expiry);
  payload += ':';
  payload += playerId;
  const auto mac = Mac(payload);
  return Base64UrlEncode(payload) + "." +
         Base64UrlEncode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

TicketCheck TicketAuthority::Verify(std::string_view ticket, Clock::time_point now) const {
  TicketCheck check;
  // Each early return below reports a malformed ticket unless it sets another error first, and
  // claims stay empty until everything has passed.
  check.error = TicketError::kMalformed;
  if (ticket.size() > kMaxTicketChars) return check;
  // Splits at the first dot. A further dot falls into the MAC part, where Base64UrlDecode rejects
  // it.
  const size_t dot = ticket.find('.');
  if (dot == std::string_view::npos) return check;
  const auto payload = Base64UrlDecode(ticket.substr(0, dot));
  const auto mac = Base64UrlDecode(ticket.substr(dot + 1));
  if (!payload || !mac) return check;
  if (payload->compare(0, kVersionPrefix.size(), kVersionPrefix) != 0) return check;
  // The search starts after the prefix and stops at the next colon, so a player id may itself
  // contain colons: "1:1700:a:b" gives expiry 1700 and id "a:b".
  const size_t idColon = payload->find(':', kVersionPrefix.size());
  if (idColon == std::string::npos) return check;
  int64_t expiry = 0;
  const char* first = payload->data() + kVersionPrefix.size();
  const char* last = payload->data() + idColon;
  const auto parsed = std::from_chars(first, last, expiry);
  // from_chars stops quietly at the first character that is not a digit, so "17x" parses as 17;
  // requiring ptr to reach last rejects it. A minus sign does parse, hence the range check that
  // follows.
  if (parsed.ec != std::errc() || parsed.ptr != last || first == last) return check;
  if (expiry < 0 || expiry > kMaxExpirySeconds) return check;
  const std::string_view playerId = std::string_view(*payload).substr(idColon + 1);
  if (playerId.empty() || playerId.size() > kMaxPlayerIdBytes) return check;

  const auto expected = Mac(*payload);
  // CRYPTO_memcmp needs equal lengths, so sizes are compared first. Its running time does not
  // reveal how many leading bytes matched.
  if (mac->size() != expected.size() || CRYPTO_memcmp(mac->data(), expected.data(), expected.size()) != 0) {
    check.error = TicketError::kBadSignature;
    return check;
  }
  const auto expiresAt = Clock::time_point(std::chrono::seconds(expiry));
  // The expiry second is already too late: a ticket with expiry 1060 fails at exactly 1060.
  if (now >= expiresAt) {
    check.error = TicketError::kExpired;
    return check;
  }
  check.error = TicketError::kNone;
  // The id is copied because playerId is only a view into the local payload.
  check.claims = {std::string(playerId), expiresAt};
  return check;
}

}  // namespace ruvo::services
