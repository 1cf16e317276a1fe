#include "app/support/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace brindlepot::app {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kDosDate1980 = 33;  // day 1, month 1, year 1980 + 0
constexpr int kLevel = 6;
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// zlib counts in uInt, which may be 32 bits.
constexpr std::size_t kZlibStep = 1u << 30;
constexpr std::uint64_t kFieldLimit = std::numeric_limits<std::uint32_t>::max();

void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t crc32_of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!bytes.empty()) {
    const std::size_t step = std::min(bytes.size(), kZlibStep);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(step));
    bytes.remove_prefix(step);
  }
  return static_cast<std::uint32_t>(crc);
}

AppError zlib_error(const z_stream& stream, int code) {
  if (stream.msg != nullptr) return AppError(stream.msg);
  return AppError("the compressor failed with zlib code " + std::to_string(code));
}

std::expected<std::string, AppError> raw_deflate(std::string_view bytes) {
  z_stream stream{};
  if (const int code = deflateInit2(&stream, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY);
      code != Z_OK) {
    return std::unexpected(zlib_error(stream, code));
  }
  struct End {
    z_stream& stream;
    ~End() { deflateEnd(&stream); }
  } end{stream};

  std::string out;
  char buffer[64 * 1024];
  int code = Z_OK;
  while (code != Z_STREAM_END) {
    if (stream.avail_in == 0 && !bytes.empty()) {
      const std::size_t step = std::min(bytes.size(), kZlibStep);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
      stream.avail_in = static_cast<uInt>(step);
      bytes.remove_prefix(step);
    }
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    code = deflate(&stream, bytes.empty() ? Z_FINISH : Z_NO_FLUSH);
    if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) return std::unexpected(zlib_error(stream, code));
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  return out;
}

}  // namespace

std::expected<void, AppError> write_zip_entry(DiagnosticsBundle& bundle, std::string_view name,
                                              std::string_view bytes) {
  if (name.size() > std::numeric_limits<std::uint16_t>::max() || bytes.size() > kFieldLimit ||
      bundle.entry_count == std::numeric_limits<std::uint16_t>::max()) {
    return std::unexpected(AppError("the diagnostics archive cannot hold " + std::string(name)));
  }
  const std::uint32_t crc = crc32_of(bytes);
  auto compressed = raw_deflate(bytes);
  if (!compressed) return std::unexpected(std::move(compressed).error());
  const std::uint64_t offset = bundle.data.size();
  constexpr std::uint64_t kLocalHeaderSize = 30;
  if (offset + kLocalHeaderSize + name.size() + compressed->size() > kFieldLimit) {
    return std::unexpected(AppError("the diagnostics archive cannot hold " + std::string(name)));
  }

  // The 26 bytes after the signature, shared by the local header and the central record.
  std::string shared;
  put16(shared, kVersion);
  put16(shared, 0);  // flags
  put16(shared, kMethodDeflate);
  put16(shared, 0);  // time 00:00
  put16(shared, kDosDate1980);
  put32(shared, crc);
  put32(shared, static_cast<std::uint32_t>(compressed->size()));
  put32(shared, static_cast<std::uint32_t>(bytes.size()));
  put16(shared, static_cast<std::uint16_t>(name.size()));
  put16(shared, 0);  // extra field

  put32(bundle.data, kLocalHeaderSignature);
  bundle.data += shared;
  bundle.data += name;
  bundle.data += *compressed;

  std::string& central = bundle.central_directory;
  put32(central, kCentralRecordSignature);
  put16(central, kVersion);
  central += shared;
  put16(central, 0);  // comment
  put16(central, 0);  // disk number start
  put16(central, 0);  // internal attributes
  put32(central, 0);  // external attributes
  put32(central, static_cast<std::uint32_t>(offset));
  central += name;
  ++bundle.entry_count;
  return {};
}

std::string finish_zip(DiagnosticsBundle bundle) {
  std::string out = std::move(bundle.data);
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += bundle.central_directory;
  put32(out, kEndRecordSignature);
  put16(out, 0);  // this disk
  put16(out, 0);  // disk of the central directory
  put16(out, bundle.entry_count);
  put16(out, bundle.entry_count);
  put32(out, static_cast<std::uint32_t>(bundle.central_directory.size()));
  put32(out, directory_offset);
  put16(out, 0);  // comment
  return out;
}

}  // namespace brindlepot::app
