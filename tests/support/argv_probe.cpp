// Records the arguments it was started with, so launcher tests can compare them with what they
// passed: argv_probe <output> <arguments…> writes one "<length>:<bytes>" line per argument after
// <output> to <output> (through a temporary file, so a reader never sees half of it), or to
// standard output when <output> is "-".
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string record;
  for (int i = 2; i < argc; ++i) {
    record += std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n";
  }
  if (std::strcmp(argv[1], "-") == 0) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the record's line ends unchanged
#endif
    std::fwrite(record.data(), 1, record.size(), stdout);
    return 0;
  }
  const std::string temp = std::string(argv[1]) + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) return 1;
  std::fwrite(record.data(), 1, record.size(), out);
  std::fclose(out);
  return std::rename(temp.c_str(), argv[1]) == 0 ? 0 : 1;
}
