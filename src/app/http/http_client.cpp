#include "app/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include <fmt/format.h>

#include "core/base/app_version.h"

namespace brindlepot::app {
namespace {

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

// libcurl's global set-up is not thread-safe; it runs once, before the first client.
CURLcode global_init() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

// One transfer's state, seen by libcurl's callbacks.
struct Transfer {
  CURL* easy = nullptr;
  const HttpGetOptions* options = nullptr;
  std::vector<std::uint8_t> piece;
  std::uint64_t received = 0;
  std::uint64_t written = 0;
  bool started = false;
  std::optional<HttpBodyStart> head;
  std::optional<HttpError> failure;  // our own reason to abort, which curl only sees as a write error
  long head_status = 0;              // read once the transfer ended, before the handle is reset

  HttpBodyStart read_head() const {
    HttpBodyStart start;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &start.status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
      start.content_length = static_cast<std::uint64_t>(length);
    }
    return start;
  }

  bool start() {
    if (started) return true;
    started = true;
    if (!head) head = read_head();
    if (options->on_start && !options->on_start(*head)) {
      failure = HttpError::stopped();
      return false;
    }
    return true;
  }

  bool flush_piece() {
    if (piece.empty()) return true;
    if (options->write && !options->write(piece)) {
      failure = HttpError::stopped();
      return false;
    }
    written += piece.size();
    piece.clear();
    if (options->progress && !options->progress(written, head ? head->content_length : std::nullopt)) {
      failure = HttpError::stopped();
      return false;
    }
    return true;
  }

  bool accept(const std::uint8_t* data, std::size_t size) {
    if (!start()) return false;
    if (size > options->max_bytes - std::min(received, options->max_bytes)) {
      failure = HttpError::too_large(options->max_bytes);
      return false;
    }
    received += size;
    const std::size_t read_size = std::max<std::size_t>(options->read_size, 1);
    while (size > 0) {
      const std::size_t take = std::min(size, read_size - piece.size());
      piece.insert(piece.end(), data, data + take);
      data += take;
      size -= take;
      if (piece.size() == read_size && !flush_piece()) return false;
    }
    return true;
  }
};

std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->accept(reinterpret_cast<const std::uint8_t*>(data), size) ? size : 0;
}

std::string curl_text(CURLcode code, const char* detail) {
  return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

}  // namespace

struct HttpClient::Handle {
  std::unique_ptr<CURL, EasyCleanup> easy;
  char error[CURL_ERROR_SIZE] = {};
};

HttpClient::HttpClient(std::unique_ptr<Handle> handle, HttpClientOptions options)
    : handle_(std::move(handle)), options_(std::move(options)) {}
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;
HttpClient::~HttpClient() = default;

std::expected<HttpClient, HttpError> HttpClient::create(HttpClientOptions options) {
  if (const CURLcode code = global_init(); code != CURLE_OK) {
    return std::unexpected(HttpError::setup(curl_easy_strerror(code)));
  }
  auto handle = std::make_unique<Handle>();
  handle->easy.reset(curl_easy_init());
  if (!handle->easy) return std::unexpected(HttpError::setup("could not create an HTTP transfer"));
  return HttpClient(std::move(handle), std::move(options));
}

namespace {

// The options every request shares; a failure means this libcurl lacks something the client
// relies on.
CURLcode configure(CURL* easy, const HttpClientOptions& options, char* error, const std::string& url,
                   const std::string& user_agent) {
  CURLcode code = CURLE_OK;
  const auto set = [&](auto option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, error);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https,http");
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_MAXREDIRS, 10L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, user_agent.c_str());
  set(CURLOPT_FAILONERROR, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_time.count()));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) {
    const std::string ca = options.ca_file->string();
    set(CURLOPT_CAINFO, ca.c_str());  // libcurl copies option strings
  }
  return code;
}

// One request on `easy`: the shared options, the method's own through `set_method`, the body to
// `reading`. The handle is reset afterwards, so it keeps nothing that points into this call.
std::expected<HttpGetResult, HttpError> run_transfer(CURL* easy, char* error, const HttpClientOptions& client,
                                                     std::string_view url, const HttpGetOptions& reading,
                                                     const std::function<CURLcode(CURL*)>& set_method) {
  curl_easy_reset(easy);
  error[0] = '\0';
  const std::string url_text(url);
  const std::string user_agent = fmt::format("velnor/{}", core::kAppVersion);
  Transfer transfer;
  transfer.easy = easy;
  transfer.options = &reading;
  CURLcode code = configure(easy, client, error, url_text, user_agent);
  if (code == CURLE_OK) code = set_method(easy);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  if (code == CURLE_OK) code = curl_easy_perform(easy);
  const std::string text = curl_text(code, error);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.head_status);
  if (!transfer.started) transfer.head = transfer.read_head();
  curl_easy_reset(easy);

  if (transfer.failure) return std::unexpected(*transfer.failure);
  if (code == CURLE_HTTP_RETURNED_ERROR) return std::unexpected(HttpError::status(transfer.head_status));
  if (code != CURLE_OK) {
    return std::unexpected(transfer.started ? HttpError::interrupted(text) : HttpError::transport(text));
  }
  // An empty body calls no writer; the caller still learns the head.
  if (!transfer.start() || !transfer.flush_piece()) return std::unexpected(*transfer.failure);
  return HttpGetResult{transfer.head->status, transfer.head->content_length, transfer.written};
}

// Collects a whole body of at most `max_bytes` into `body`.
HttpGetOptions collect_into(std::string& body, std::uint64_t max_bytes) {
  HttpGetOptions reading;
  reading.max_bytes = max_bytes;
  reading.write = [&body](std::span<const std::uint8_t> piece) {
    body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  };
  return reading;
}

}  // namespace

std::expected<HttpGetResult, HttpError> HttpClient::get(std::string_view url, const HttpGetOptions& options) {
  return run_transfer(handle_->easy.get(), handle_->error, options_, url, options,
                      [](CURL* easy) { return curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); });
}

std::expected<HttpResponse, HttpError> HttpClient::get_body(std::string_view url, std::uint64_t max_bytes) {
  HttpResponse response;
  auto result = get(url, collect_into(response.body, max_bytes));
  if (!result) return std::unexpected(std::move(result).error());
  response.status = result->status;
  return response;
}

std::expected<HttpResponse, HttpError> HttpClient::post(std::string_view url, std::string_view body,
                                                        std::span<const std::string> headers,
                                                        std::uint64_t max_response_bytes) {
  std::vector<std::string> lines(headers.begin(), headers.end());
  // The body is sent at once rather than after a 100-continue wait some servers never answer.
  lines.emplace_back("Expect:");
  HeaderList list;
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) return std::unexpected(HttpError::setup("could not hold the request headers"));
    static_cast<void>(list.release());
    list.reset(grown);
  }
  HttpResponse response;
  auto result = run_transfer(handle_->easy.get(), handle_->error, options_, url,
                             collect_into(response.body, max_response_bytes), [&](CURL* easy) {
                               CURLcode code = curl_easy_setopt(easy, CURLOPT_POST, 1L);
                               if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
                               if (code == CURLE_OK) {
                                 code = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                                         static_cast<curl_off_t>(body.size()));
                               }
                               if (code == CURLE_OK) code = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.get());
                               return code;
                             });
  if (!result) return std::unexpected(std::move(result).error());
  response.status = result->status;
  return response;
}

}  // namespace brindlepot::app
