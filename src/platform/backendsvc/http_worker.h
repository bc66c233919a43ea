// HTTP requests on one I/O thread (libcurl's multi interface): many requests in flight at once, each
// completion handed to the caller's completion function on that I/O thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ruvo::backendsvc {

struct HttpResult {
  int status = 0;  // 0: no HTTP answer (connection refused, timeout, ...)
  std::string body;
  int retryAfterSeconds = 0;
  std::string transportError;  // set when status is 0
};

struct HttpCall {
  std::string url;
  std::string body;         // POSTed as application/json
  bool get = false;         // a GET instead, without the body
  size_t maxBodyBytes = 0;  // an answer body beyond this fails the call (status 0); 0: no bound
  std::vector<std::string> headers;
  long timeoutMs = 15000;
  std::string caFile;  // https: the authority to check the server's certificate with (empty: the system's)
  std::function<void(HttpResult)> done;  // runs on the I/O thread
};

class HttpWorker {
 public:
  HttpWorker();
  ~HttpWorker();  // abandons what is in flight; `done` is not called for it
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // Thread-safe. The call starts after `delay` (a retry's back-off).
  void Submit(HttpCall call, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  // Waits up to `timeout` until every call submitted so far, and every call their completions submitted
  // (a retry), has completed; true when none is left.
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  struct InFlight;
  struct Pending {
    std::chrono::steady_clock::time_point due;
    HttpCall call;
  };
  void Run();

  void* multi_ = nullptr;  // CURLM*
  std::mutex mutex_;
  std::deque<Pending> pending_;
  size_t unfinished_ = 0;  // submitted calls whose completion has not returned yet
  std::condition_variable idle_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ruvo::backendsvc
