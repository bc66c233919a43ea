/*
 * Checks signed player tickets from issue to verification, and where the signing secret comes
 * from. An authority writes version, expiry and player id into a base64url payload, a dot and a
 * signature; another authority accepts that text only if it holds the same secret. Time is an
 * argument of Issue() and Verify(), so the tests move it by adding to kNow and never wait. Altered
 * tickets are made by joining a new payload to a genuine signature, and the expected error tells a
 * malformed text from a bad signature. The file tests each work in a temporary directory of their
 * own.
 */
#include "services/auth/ticket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "services/auth/base64url.h"

namespace ruvo::services {
namespace {

using std::chrono::seconds;

// A whole number of seconds, because the payload carries the expiry in seconds: kNow + 60 s is
// written as 1800000060 and compares equal when read back.
const Clock::time_point kNow = Clock::time_point(seconds(1'800'000'000));

// The secret must be long enough for FromSecret(), which gives no authority for a short one; the
// result is dereferenced unchecked.
TicketAuthority MakeAuthority(std::string_view secret = "0123456789abcdef-test-secret") {
  return *TicketAuthority::FromSecret(secret);
}

TEST(Ticket, IssuedTicketVerifiesWithItsClaims) {
  const auto authority = MakeAuthority();
  // The id has a colon, the payload's own separator, so everything after the second colon must be
  // read as the id. The slash and the two-byte ü must survive too.
  const std::string ticket = authority.Issue("player:42/ü", seconds(60), kNow);
  const auto check = authority.Verify(ticket, kNow + seconds(59));
  ASSERT_TRUE(check.Ok()) << TicketErrorText(check.error);
  EXPECT_EQ(check.claims.playerId, "player:42/ü");
  EXPECT_EQ(check.claims.expiresAt, kNow + seconds(60));
  EXPECT_EQ(ticket.find_first_of("+/="), std::string::npos) << "text form is base64url without padding";
}

TEST(Ticket, ExpiresAtItsExpiry) {
  const auto authority = MakeAuthority();
  const std::string ticket = authority.Issue("p1", seconds(60), kNow);
  // The expiry itself is already too late: 59 seconds after issue the ticket holds, at 60 it does
  // not.
  EXPECT_EQ(authority.Verify(ticket, kNow + seconds(60)).error, TicketError::kExpired);
}

TEST(Ticket, OtherSecretOrTamperedPartsAreBadSignatures) {
  const auto authority = MakeAuthority();
  const auto other = MakeAuthority("another-secret-of-enough-length");
  const std::string ticket = authority.Issue("p1", seconds(60), kNow);
  EXPECT_EQ(other.Verify(ticket, kNow).error, TicketError::kBadSignature);

  // Same shape, another player id: the signature of p1 must not cover p2.
  const std::string forgedPayload = Base64UrlEncode("1:" + std::to_string(1'800'000'060) + ":p2");
  // substr() starts at the dot, so the joined text keeps the shape payload, dot, signature.
  const std::string forged = forgedPayload + ticket.substr(ticket.find('.'));
  EXPECT_EQ(authority.Verify(forged, kNow).error, TicketError::kBadSignature);

  // A longer expiry with the old signature.
  const std::string extended = Base64UrlEncode("1:1900000000:p1") + ticket.substr(ticket.find('.'));
  EXPECT_EQ(authority.Verify(extended, kNow).error, TicketError::kBadSignature);
}

// The signature does not fit these payloads either, yet kMalformed is expected: the form is judged
// ahead of the signature. Among the cases are an unknown version 2, a letter in the expiry, a
// negative expiry and one too large for 64 bits.
TEST(Ticket, MalformedTextsAreRefused) {
  const auto authority = MakeAuthority();
  const std::string good = authority.Issue("p1", seconds(60), kNow);
  const std::string mac = good.substr(good.find('.'));
  const std::vector<std::string> cases = {
      "",
      ".",
      "no-dot-here",
      good + "=",
      "!!!!" + mac,
      Base64UrlEncode("2:1900000000:p1") + mac,
      Base64UrlEncode("1:19x0000000:p1") + mac,
      Base64UrlEncode("1::p1") + mac,
      Base64UrlEncode("1:1900000000:") + mac,
      Base64UrlEncode("1:99999999999999999999999:p1") + mac,
      Base64UrlEncode("1:-5:p1") + mac,
      std::string(600, 'a') + mac,
  };
  for (const auto& text : cases) {
    EXPECT_EQ(authority.Verify(text, kNow).error, TicketError::kMalformed) << text;
  }
}

TEST(Ticket, IssueRefusesEmptyOrOversizedIds) {
  const auto authority = MakeAuthority();
  EXPECT_TRUE(authority.Issue("", seconds(60), kNow).empty());
  // One byte over the limit. Issue() reports a refusal by an empty ticket, so callers have to test
  // for that.
  EXPECT_TRUE(
      authority.Issue(std::string(TicketAuthority::kMaxPlayerIdBytes + 1, 'x'), seconds(60), kNow).empty());
}

TEST(Ticket, ShortSecretsAreRefused) {
  EXPECT_FALSE(TicketAuthority::FromSecret("short").has_value());
  std::string why;
  // A configured secret that is too short is an error, not a reason to fall back on a file.
  EXPECT_FALSE(TicketAuthority::LoadOrCreate("/nonexistent-unused", "short", &why).has_value());
  EXPECT_NE(why.find("shorter"), std::string::npos);
  // The message rightly contains "shorter", so the search is for the secret followed by a quote,
  // as it would look if it were echoed.
  EXPECT_EQ(why.find("short\""), std::string::npos);
}

class TicketSecretFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs and neighbouring tests apart.
    dir_ = std::filesystem::temp_directory_path() /
           ("ruvo-auth-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left. The directory is not created here, so
    // LoadOrCreate() has to make it.
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(TicketSecretFile, GeneratedOnFirstStartWithOwnerOnlyModeAndReusedAfter) {
  std::string why;
  const auto first = TicketAuthority::LoadOrCreate(dir_ / "data", "", &why);
  ASSERT_TRUE(first) << why;
  const auto path = dir_ / "data" / "ticket_secret";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600);

  // Stands for a restart: the second authority can verify the first one's ticket only if it read
  // the stored secret instead of making a new one.
  const auto second = TicketAuthority::LoadOrCreate(dir_ / "data", "", &why);
  ASSERT_TRUE(second) << why;
  const std::string ticket = first->Issue("p1", seconds(60), kNow);
  EXPECT_TRUE(second->Verify(ticket, kNow).Ok()) << "a restart must keep tickets valid";
}

TEST_F(TicketSecretFile, ConfiguredSecretWinsOverTheFile) {
  std::string why;
  // Goes first so that a secret file already exists when the configured secret is loaded.
  const auto fromFile = TicketAuthority::LoadOrCreate(dir_, "", &why);
  const auto configured = TicketAuthority::LoadOrCreate(dir_, "configured-secret-0123456789", &why);
  ASSERT_TRUE(fromFile && configured) << why;
  const std::string ticket = configured->Issue("p1", seconds(60), kNow);
  EXPECT_TRUE(MakeAuthority("configured-secret-0123456789").Verify(ticket, kNow).Ok());
  EXPECT_EQ(fromFile->Verify(ticket, kNow).error, TicketError::kBadSignature);
}

TEST_F(TicketSecretFile, TruncatedSecretFileIsRefusedWithAHint) {
  std::filesystem::create_directories(dir_);
  // The temporary stream is closed at the end of the statement, so the text is on disk before it
  // is read.
  std::ofstream(dir_ / "ticket_secret") << "abc\n";
  std::string why;
  EXPECT_FALSE(TicketAuthority::LoadOrCreate(dir_, "", &why).has_value());
  EXPECT_NE(why.find("delete it"), std::string::npos) << why;
}

// The nodes of a cluster read one shared secret file: a ticket one node issues is valid on another.
TEST_F(TicketSecretFile, ASharedSecretFileIsReadAsItIsAndRefusedWhenUnsafe) {
  std::filesystem::create_directories(dir_);
  const auto file = dir_ / "cluster_secret";
  const std::string secret = "cluster-secret-0123456789abcdef";
  std::ofstream(file) << secret << "\n";
  ::chmod(file.c_str(), 0640);
  std::string why;
  const auto nodeA = TicketAuthority::FromFile(file, &why);
  const auto nodeB = TicketAuthority::FromFile(file, &why);
  ASSERT_TRUE(nodeA && nodeB) << why;
  const std::string ticket = nodeA->Issue("p1", seconds(60), kNow);
  EXPECT_TRUE(nodeB->Verify(ticket, kNow).Ok());
  EXPECT_TRUE(MakeAuthority(secret).Verify(ticket, kNow).Ok()) << "the trailing newline is not the secret's";

  // Each case breaks one rule alone: the first secret is long enough but its mode is too open, the
  // second has a strict mode but is too short. Mode 0640 passed above, so group access is allowed.
  struct Case {
    const char* content;
    mode_t mode;
    const char* why;
  } refused[] = {
      {"cluster-secret-0123456789abcdef", 0644, "readable by every user"},
      {"too-short", 0600, "shorter"},
  };
  for (const auto& c : refused) {
    std::ofstream(file, std::ios::trunc) << c.content;
    ::chmod(file.c_str(), c.mode);
    EXPECT_FALSE(TicketAuthority::FromFile(file, &why).has_value()) << c.why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(why.find(c.content), std::string::npos) << "the secret must not be in the message";
  }
  EXPECT_FALSE(TicketAuthority::FromFile(dir_ / "missing", &why).has_value());
  EXPECT_NE(why.find("cannot read"), std::string::npos) << why;
}

TEST(Base64Url, RoundTripsEveryLengthAndRefusesNonCanonicalText) {
  std::string bytes;
  // Lengths 0 to 39 cover every remainder modulo 3, and so each form of the last base64 group. The
  // values wrap at 256 (250, 31, 68, ...), which brings in bytes with the high bit set.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(bytes)), bytes);
    bytes.push_back(static_cast<char>(i * 37 + 250));
  }
  // Two characters carry 12 bits for one byte, so the last four must be zero. Q is 16 and R is 17:
  // "QQ" gives 65 with 0 left over, "QR" gives 65 with 1 left over. A single character has only 6
  // bits, too few for a byte.
  EXPECT_FALSE(Base64UrlDecode("QR").has_value()) << "stray low bits";
  EXPECT_FALSE(Base64UrlDecode("Q").has_value());
  EXPECT_TRUE(Base64UrlDecode("QQ").has_value());
}

}  // namespace
}  // namespace ruvo::services
