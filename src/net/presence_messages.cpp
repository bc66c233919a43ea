/*
 * Turns private messages, invitations and friend requests into text and back. A sender builds a
 * record and joins a command to it; a receiver splits the command off first, then gives the body
 * to the matching parser. Both parsers share one reader, which collects fields by name, so their
 * order is free and unknown ones do no harm. Malformed text comes back as nullopt.
 */
#include "net/presence_messages.h"

#include <cctype>
#include <cstring>
#include <map>

namespace ruvo::presence {

namespace {

std::string Upper(std::string s) {
  for (auto& c : s)
    c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Reads "{ key : value, ... }" where keys and values may be quoted or bare; nothing when the text is
// not of that shape.
std::optional<std::map<std::string, std::string>> ReadLooseRecord(const std::string& text) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
      ++i;
  };
  auto readToken = [&](const char* stops) -> std::optional<std::string> {
    skipSpace();
    if (i >= text.size()) return std::nullopt;
    std::string out;
    if (text[i] == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Undoes the escaping of Quoted: the character after a backslash is taken literally, so \"
        // does not end the token.
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        out += text[i];
      }
      if (i >= text.size()) return std::nullopt;  // no closing quote
      ++i;
      return out;
    }
    // strchr also matches the terminating zero, so a zero byte ends a bare token too.
    while (i < text.size() && !std::strchr(stops, text[i]))
      out += text[i++];
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())))
      out.pop_back();
    return out;
  };
  skipSpace();
  if (i >= text.size() || text[i] != '{') return std::nullopt;
  ++i;
  std::map<std::string, std::string> fields;
  for (;;) {
    skipSpace();
    if (i < text.size() && text[i] == '}') return fields;
    auto key = readToken(":,}");
    skipSpace();
    if (!key || key->empty() || i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    // A colon does not stop a bare value: {a:b:c} gives "b:c" for a.
    auto value = readToken(",}");
    skipSpace();
    if (!value || i >= text.size()) return std::nullopt;
    // A repeated key keeps its last value.
    fields[*key] = *value;
    // The comma is optional here, so one before the closing brace is accepted as well.
    if (text[i] == ',') ++i;
  }
}

}  // namespace

std::optional<PrivateCommand> SplitPrivateMessage(const std::string& message) {
  const size_t bar = message.rfind('|');
  if (bar == std::string::npos) return std::nullopt;
  // "a|b|accepted" gives body "a|b" and command "ACCEPTED".
  return PrivateCommand{message.substr(0, bar), Upper(message.substr(bar + 1))};
}

std::string JoinPrivateMessage(const std::string& body, const char* command) {
  return body + "|" + command;
}

std::string InvitationRecord(const Invitation& v) {
  // gameMode goes out bare, so it must not hold a comma or a closing brace.
  return "{ gameMode :" + v.gameMode + ",roomName :" + Quoted(v.roomName) +
         ",senderName :" + Quoted(v.senderName) + ",senderID :" + Quoted(v.senderID) + "}";
}

std::optional<Invitation> ParseInvitation(const std::string& record) {
  auto fields = ReadLooseRecord(record);
  if (!fields) return std::nullopt;
  // operator[] yields an empty string for a missing key, so absent and empty fields are treated
  // alike.
  Invitation v{(*fields)["gameMode"], (*fields)["roomName"], (*fields)["senderName"], (*fields)["senderID"]};
  if (v.roomName.empty() || v.senderID.empty()) return std::nullopt;
  return v;
}

std::string FriendRequestRecord(const FriendRequest& r) {
  return "{ sender : " + Quoted(r.sender) + ",senderName :" + Quoted(r.senderName) + "}";
}

std::optional<FriendRequest> ParseFriendRequest(const std::string& record) {
  auto fields = ReadLooseRecord(record);
  if (!fields || (*fields)["sender"].empty()) return std::nullopt;
  return FriendRequest{(*fields)["sender"], (*fields)["senderName"]};
}

}  // namespace ruvo::presence
