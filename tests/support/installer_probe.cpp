// Stands in for an installer: records the arguments it was started with in "<its own path>.args",
// one "<length>:<bytes>" line each, through a temporary file so a reader never sees half of it.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 1) return 2;
  std::string record;
  for (int i = 1; i < argc; ++i) record += std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n";
  const std::string target = std::string(argv[0]) + ".args";
  const std::string temp = target + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return 1;
  std::fwrite(record.data(), 1, record.size(), out);
  std::fclose(out);
  return std::rename(temp.c_str(), target.c_str()) == 0 ? 0 : 1;
}
