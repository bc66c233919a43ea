// Chat frames from a connected user, decoded and acted on by the hub beside a second, well-behaved user.
#include <cstdint>
#include <string>
#include <string_view>

#include "services/chat/chat_hub.h"

namespace {

class NullSink : public ruvo::chat::ChatSink {
 public:
  void Send(std::string) override {}
  void Close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ruvo::chat::ChatHub hub;
  static int64_t now = 0;
  now += 1000;  // keep the rate limit out of the way
  auto observer = hub.Connect("app", "observer", std::make_shared<NullSink>(), now);
  auto id = hub.Connect("app", "fuzzer", std::make_shared<NullSink>(), now);
  hub.Receive(id, std::string_view(reinterpret_cast<const char*>(data), size), now);
  hub.Disconnect(id);
  hub.Disconnect(observer);
  return 0;
}
