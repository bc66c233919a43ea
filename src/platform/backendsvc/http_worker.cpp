/*
 * Runs HTTP requests on one background thread through a libcurl multi handle, so many transfers
 * share that thread. Submit queues a call with a due time and wakes the thread; Run starts the
 * calls that are due, drives the transfers and invokes each finished call's done on the worker
 * thread. mutex_ guards the queue and the count of unfinished calls, which WaitIdle waits on.
 * Destroying the worker stops the loop without waiting for open transfers, and calls still queued
 * or in flight end without their done being run.
 */
#include "platform/backendsvc/http_worker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ruvo::backendsvc {

namespace {
// curl_global_init is not thread-safe on every build; do it once, before any worker thread exists.
struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};
// A function-local static is initialised once, even if several threads arrive here together.
void EnsureCurlGlobal() {
  static CurlGlobal once;
}
}  // namespace

// State of one transfer. libcurl keeps raw pointers to this object, its body, header list and
// error buffer, so it lives on the heap at a fixed address and must outlast the transfer.
struct HttpWorker::InFlight {
  HttpCall call;
  HttpResult result;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};
  ~InFlight() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
  // Returning fewer bytes than were offered makes libcurl fail the transfer, which Run reports as
  // status 0. With a limit of 1000 and 900 bytes held, a block of 200 is refused and the 900 stay;
  // a limit of 0 means none.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* f = static_cast<InFlight*>(self);
    if (f->call.maxBodyBytes && f->result.body.size() + size * count > f->call.maxBodyBytes)
      return 0;  // aborts
    f->result.body.append(data, size * count);
    return size * count;
  }
  // Header names are case-insensitive, hence the lowering. The line has no terminator, so it is
  // copied before atoi, which reads " 30\r\n" as 30 and the date form of the header as 0.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    std::string_view line(data, size * count);
    constexpr std::string_view kRetryAfter = "retry-after:";
    if (line.size() > kRetryAfter.size()) {
      std::string name(line.substr(0, kRetryAfter.size()));
      for (auto& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == kRetryAfter)
        static_cast<InFlight*>(self)->result.retryAfterSeconds =
            std::atoi(std::string(line.substr(kRetryAfter.size())).c_str());
    }
    return size * count;
  }
};

HttpWorker::HttpWorker() {
  EnsureCurlGlobal();
  multi_ = curl_multi_init();
  // Started last, because Run reads multi_ at once.
  thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  // Set before the wakeup, or the thread could wake, see no stop and go back to sleep. The multi
  // handle is freed only after the join, as Run uses it to the end.
  stopping_ = true;
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
  thread_.join();
  curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// The count rises together with the push, so WaitIdle also sees calls still waiting out their
// delay. curl_multi_wakeup may be called from any thread, and doing so after unlocking spares the
// worker from waking into a held mutex.
void HttpWorker::Submit(HttpCall call, std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::chrono::steady_clock::now() + delay, std::move(call)});
    ++unfinished_;
  }
  curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

bool HttpWorker::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return unfinished_ == 0; });
}

void HttpWorker::Run() {
  CURLM* multi = static_cast<CURLM*>(multi_);
  std::map<CURL*, std::unique_ptr<InFlight>> inFlight;
  while (!stopping_) {
    std::deque<HttpCall> fresh;
    int waitMs = 1000;  // until the next delayed call is due
    {
      std::lock_guard lock(mutex_);
      const auto now = std::chrono::steady_clock::now();
      for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->due <= now) {
          fresh.push_back(std::move(it->call));
          it = pending_.erase(it);
        } else {
          // The cast truncates, so 2.6 ms left becomes 2; adding 1 keeps the poll from ending
          // early and spinning until the call is due.
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count() + 1;
          waitMs = std::min<int>(waitMs, static_cast<int>(left));
          ++it;
        }
      }
    }
    // Started outside the lock, so setting up transfers does not hold up callers of Submit.
    for (auto& call : fresh) {
      auto f = std::make_unique<InFlight>();
      f->call = std::move(call);
      f->easy = curl_easy_init();
      f->headers = curl_slist_append(f->headers, "Content-Type: application/json");
      for (const auto& h : f->call.headers)
        f->headers = curl_slist_append(f->headers, h.c_str());
      curl_easy_setopt(f->easy, CURLOPT_URL, f->call.url.c_str());
      if (f->call.get) {
        curl_easy_setopt(f->easy, CURLOPT_HTTPGET, 1L);
      } else {
        curl_easy_setopt(f->easy, CURLOPT_POST, 1L);
        // libcurl does not copy this buffer; call.body has to stay unchanged until the transfer
        // ends.
        curl_easy_setopt(f->easy, CURLOPT_POSTFIELDS, f->call.body.data());
        curl_easy_setopt(f->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(f->call.body.size()));
      }
      curl_easy_setopt(f->easy, CURLOPT_HTTPHEADER, f->headers);
      curl_easy_setopt(f->easy, CURLOPT_TIMEOUT_MS, f->call.timeoutMs);
      curl_easy_setopt(f->easy, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
      // Keeps libcurl from using signals for timeouts, which is unsuitable in a program with
      // several threads.
      curl_easy_setopt(f->easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(f->easy, CURLOPT_PROTOCOLS_STR, "http,https");
      // libcurl checks an https server's certificate and name by default; a private authority replaces
      // the system's.
      if (!f->call.caFile.empty()) curl_easy_setopt(f->easy, CURLOPT_CAINFO, f->call.caFile.c_str());
      curl_easy_setopt(f->easy, CURLOPT_WRITEFUNCTION, &InFlight::OnBody);
      curl_easy_setopt(f->easy, CURLOPT_WRITEDATA, f.get());
      curl_easy_setopt(f->easy, CURLOPT_HEADERFUNCTION, &InFlight::OnHeader);
      curl_easy_setopt(f->easy, CURLOPT_HEADERDATA, f.get());
      curl_easy_setopt(f->easy, CURLOPT_ERRORBUFFER, f->errorText);
      curl_multi_add_handle(multi, f->easy);
      inFlight.emplace(f->easy, std::move(f));
    }
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = inFlight.find(msg->easy_handle);
      if (it == inFlight.end()) continue;
      std::unique_ptr<InFlight> f = std::move(it->second);
      inFlight.erase(it);
      curl_multi_remove_handle(multi, f->easy);
      if (msg->data.result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(f->easy, CURLINFO_RESPONSE_CODE, &status);
        f->result.status = static_cast<int>(status);
      } else {
        // Status 0 marks a request without a usable answer. The error buffer can be empty, so the
        // generic text for the result code stands in.
        f->result.status = 0;
        f->result.transportError = f->errorText[0] ? f->errorText : curl_easy_strerror(msg->data.result);
      }
      // Called without holding mutex_, because the completion may call Submit, which locks it.
      if (f->call.done) f->call.done(std::move(f->result));
      // After the completion: a retry it submitted keeps the worker busy without a gap.
      std::lock_guard lock(mutex_);
      if (--unfinished_ == 0) idle_.notify_all();
    }
    // Sleeps until there is socket activity, a wakeup or waitMs runs out. A wakeup sent before the
    // poll begins makes it return at once, so a call queued in between is not left waiting.
    curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
  }
  // Handles must leave the multi handle before the map's destruction cleans them up.
  for (auto& [easy, f] : inFlight)
    curl_multi_remove_handle(multi, easy);
}

}  // namespace ruvo::backendsvc
