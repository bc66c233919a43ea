// A one-off join of a room by its name through one node, as a client of the game's app and version would,
// to see how the cluster answers for that room at this moment.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "platform/room/room_client.h"
#include "services/auth/ticket.h"

namespace ruvo::e2e {

// The join of room `code` through the node at `port`, with a ticket signed by `secret`: the refusal's code,
// 0 when it was seated, -1 when the connection was lost (a redirect to a dead node), -2 when no answer
// came within 10 s.
inline int32_t ProbeJoin(uint16_t port, const std::string& code, const std::string& secret) {
  using std::chrono::milliseconds;
  room::RoomClient probe;
  int32_t answer = 0;
  bool connected = false, done = false;
  probe.Events().onConnected = [&](bool ok, int32_t) { connected = ok; };
  probe.Events().onJoinedRoom = [&](bool) { done = true; };
  probe.Events().onJoinFailed = [&](wire::Op, int32_t refusal) {
    answer = refusal;
    done = true;
  };
  probe.Events().onDisconnected = [&](const std::string&) {
    if (!done) answer = -1;
    done = true;
  };
  room::RoomClientSettings settings;
  settings.port = port;
  settings.appId = "ruvo-rooms";
  settings.gameVersion = "1";
  settings.ticket = services::TicketAuthority::FromSecret(secret)->Issue("probe", std::chrono::seconds(600),
                                                                         services::Clock::now());
  probe.Connect(settings);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool asked = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    if (connected && !asked) {
      asked = true;
      probe.JoinRoom(code);
    }
    probe.Service();
    std::this_thread::sleep_for(milliseconds(5));
  }
  probe.Disconnect();
  return done ? answer : -2;
}

}  // namespace ruvo::e2e
