// A backend on a temporary data directory with a fake wall clock. Call() goes through the real HTTP
// server on 127.0.0.1 when the fixture is built with a socket, or straight to the service otherwise.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "services/auth/ticket.h"
#include "services/backend/backend_service.h"
#include "services/backend/ticket_hooks.h"
#include "services/storage/sqlite_store.h"

namespace ruvo::backend::testing {

struct Reply {
  int status = 0;
  nlohmann::json body;
  int retryAfter = 0;
  bool replayed = false;  // Idempotent-Replayed (over HTTP only)
};

// The error code of a refused call, 0 for an accepted one.
inline int Code(const Reply& r) {
  return r.body.value("code", 0);
}

inline constexpr int64_t kStartMs = 1797984000LL * 1000;  // Wednesday 2026-12-23 00:00 UTC

class BackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("ruvo-backend-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    TitleContent::SeedDefaults(dir_, kStartMs);
    authority_ = std::make_unique<services::TicketAuthority>(
        *services::TicketAuthority::FromSecret("a-test-secret-of-enough-bytes"));
    storage::SqliteOptions storeOptions;
    storeOptions.path = (dir_ / "backend.db").string();
    store_ = std::make_shared<storage::SqliteStore>(storeOptions);
  }
  void TearDown() override {
    service_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Builds the service; tests may change options_ or swap store_ first.
  virtual void Start() {
    BackendClock clock{[this] { return nowMs_.load(); }, [this] { return steadyMs_.load(); }};
    service_ =
        std::make_unique<BackendService>(store_, TicketHooksFor(*authority_, clock.unixMs), options(), clock);
  }
  BackendOptions options() {
    BackendOptions o = options_;
    o.dataDir = dir_;
    o.titleCheckIntervalMs = 0;
    return o;
  }
  virtual Reply Call(const std::string& op, const std::string& body, const std::string& ticket) {
    auto r = service_->Handle({op, body, ticket, idempotencyKey_});
    return {r.status, nlohmann::json::parse(r.body, nullptr, false), r.retryAfterSeconds};
  }
  Reply Call(const std::string& op, const nlohmann::json& body, const std::string& ticket) {
    return Call(op, body.dump(), ticket);
  }
  // Logs in and returns the reply's data; fails the test on refusal.
  nlohmann::json Login(const std::string& customId) {
    Reply r = Call("login", nlohmann::json{{"customId", customId}}, std::string());
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body;
  }
  void Advance(int64_t ms) {
    nowMs_ += ms;
    steadyMs_ += ms;
  }

  std::filesystem::path dir_;
  std::unique_ptr<services::TicketAuthority> authority_;
  std::shared_ptr<storage::Store> store_;
  BackendOptions options_;
  std::unique_ptr<BackendService> service_;
  std::string idempotencyKey_;  // sent with every call while set
  std::atomic<int64_t> nowMs_{kStartMs};
  std::atomic<int64_t> steadyMs_{1000000};
};

}  // namespace ruvo::backend::testing
