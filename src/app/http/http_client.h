#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/http/http_error.h"

namespace brindlepot::app {

struct HttpClientOptions {
  // Roots to trust instead of the system's (tests hand in their own CA certificate).
  std::optional<std::filesystem::path> ca_file;
  // A stalled server ends in a failure rather than a thread waiting for ever.
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(15);
  // The transfer is given up when it stays below one byte per second this long.
  std::chrono::seconds stall_time = std::chrono::seconds(60);
};

// The head of a response whose body is about to be read.
struct HttpBodyStart {
  long status = 0;
  // None when the server did not say (no Content-Length, or chunked).
  std::optional<std::uint64_t> content_length;
};

struct HttpGetOptions {
  // The body may be at most this long; a byte more is refused before anything of it is written.
  std::uint64_t max_bytes = 0;
  // The writer receives pieces of this size (the last may be shorter).
  std::size_t read_size = 256 * 1024;
  // Called once before the first piece; false stops the transfer.
  std::function<bool(const HttpBodyStart&)> on_start;
  // Receives the body piece by piece; false stops the transfer.
  std::function<bool(std::span<const std::uint8_t>)> write;
  // Called after each piece with the bytes written so far; false stops the transfer.
  std::function<bool(std::uint64_t written, std::optional<std::uint64_t> total)> progress;
};

struct HttpGetResult {
  long status = 0;
  std::optional<std::uint64_t> content_length;
  std::uint64_t bytes = 0;
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// A blocking HTTP/1.1 client over TLS (libcurl). One request at a time: each thread that makes
// requests owns its own client.
class HttpClient {
 public:
  static std::expected<HttpClient, HttpError> create(HttpClientOptions options = {});

  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  ~HttpClient();

  // GET `url`, streaming the body to options.write.
  std::expected<HttpGetResult, HttpError> get(std::string_view url, const HttpGetOptions& options);

  // GET `url` and return the whole body of at most `max_bytes`.
  std::expected<HttpResponse, HttpError> get_body(std::string_view url, std::uint64_t max_bytes);

  // POST `body` with `headers` ("name: value"); the response body is kept up to
  // `max_response_bytes`.
  std::expected<HttpResponse, HttpError> post(std::string_view url, std::string_view body,
                                              std::span<const std::string> headers,
                                              std::uint64_t max_response_bytes = 64 * 1024);

 private:
  struct Handle;
  HttpClient(std::unique_ptr<Handle> handle, HttpClientOptions options);

  std::unique_ptr<Handle> handle_;
  HttpClientOptions options_;
};

}  // namespace brindlepot::app
