#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A strict reader for the diagnostics archive's own ZIP form, so tests can pin every field the
// writer sets and read the entries back.
namespace brindlepot::test {

struct ZipEntry {
  std::string name;
  std::string bytes;  // inflated
};

struct ZipReading {
  std::vector<ZipEntry> entries;
  std::vector<std::string> faults;  // empty when every record is as the format says
};

namespace zip_detail {

inline std::uint32_t read_le(std::string_view data, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
  return value;
}

inline std::string inflate_raw(std::string_view compressed, std::size_t size, bool& ok) {
  std::string out(size, '\0');
  z_stream stream{};
  ok = inflateInit2(&stream, -15) == Z_OK;
  if (!ok) return {};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int code = inflate(&stream, Z_FINISH);
  ok = code == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == size;
  inflateEnd(&stream);
  return out;
}

}  // namespace zip_detail

inline ZipReading read_zip(std::string_view data) {
  using zip_detail::read_le;
  ZipReading reading;
  auto fault = [&](std::string text) { reading.faults.push_back(std::move(text)); };
  if (data.size() < 22) {
    fault("shorter than an end record");
    return reading;
  }
  const std::size_t end = data.size() - 22;
  if (read_le(data, end, 4) != 0x06054b50) fault("no end record at the end");
  if (read_le(data, end + 4, 2) != 0 || read_le(data, end + 6, 2) != 0) fault("end record: disk numbers");
  const std::uint32_t on_disk = read_le(data, end + 8, 2);
  const std::uint32_t total = read_le(data, end + 10, 2);
  const std::uint32_t directory_size = read_le(data, end + 12, 4);
  const std::uint32_t directory_offset = read_le(data, end + 16, 4);
  if (on_disk != total) fault("end record: entry counts differ");
  if (read_le(data, end + 20, 2) != 0) fault("end record: comment");
  if (std::size_t{directory_offset} + directory_size != end) {
    fault("end record: the directory does not end where the end record starts");
    return reading;
  }

  std::size_t at = directory_offset;
  std::size_t expected_local = 0;
  for (std::uint32_t i = 0; i < total; ++i) {
    if (at + 46 > end || read_le(data, at, 4) != 0x02014b50) {
      fault("central record " + std::to_string(i) + " missing");
      return reading;
    }
    const std::uint32_t name_length = read_le(data, at + 28, 2);
    const std::string name(data.substr(at + 46, name_length));
    const std::uint32_t local = read_le(data, at + 42, 4);
    struct Pin {
      std::size_t offset;
      int width;
      std::uint32_t value;
      const char* field;
    };
    const Pin pins[] = {
        {at + 4, 2, 20, "made by"},           {at + 30, 2, 0, "extra length"},
        {at + 32, 2, 0, "comment length"},    {at + 34, 2, 0, "disk start"},
        {at + 36, 2, 0, "internal attributes"}, {at + 38, 4, 0, "external attributes"},
        {local, 4, 0x04034b50, "local signature"}, {local + 4, 2, 20, "version needed"},
        {local + 6, 2, 0, "flags"},           {local + 8, 2, 8, "method"},
        {local + 10, 2, 0, "time"},           {local + 12, 2, 33, "date"},
        {local + 28, 2, 0, "local extra length"},
    };
    for (const Pin& pin : pins) {
      if (read_le(data, pin.offset, pin.width) != pin.value) fault(name + ": " + pin.field);
    }
    if (local != expected_local) fault(name + ": local header not where the previous entry ended");
    if (data.substr(local + 4, 26) != data.substr(at + 6, 26)) fault(name + ": central record differs from local header");
    if (data.substr(local + 30, name_length) != name) fault(name + ": local name");
    const std::uint32_t crc = read_le(data, local + 14, 4);
    const std::uint32_t compressed = read_le(data, local + 18, 4);
    const std::uint32_t size = read_le(data, local + 22, 4);
    bool ok = false;
    std::string bytes = zip_detail::inflate_raw(data.substr(local + 30 + name_length, compressed), size, ok);
    if (!ok) fault(name + ": does not inflate to its size");
    if (crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())) != crc) {
      fault(name + ": CRC-32");
    }
    reading.entries.push_back({name, std::move(bytes)});
    expected_local = local + 30 + name_length + compressed;
    at += 46 + name_length;
  }
  if (expected_local != directory_offset) fault("the directory does not follow the last entry");
  if (at != end) fault("bytes between the directory and the end record");
  return reading;
}

}  // namespace brindlepot::test
