// Stands in for a program the application launcher starts: writes the
// arguments it was given, each ended by a NUL byte, to the file named by
// QV_RECORD_ARGS_FILE, through a temporary name so that a reader sees all
// of them or none.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
  const char *target = std::getenv("QV_RECORD_ARGS_FILE");
  if (!target)
    return 2;
  const std::string temporary = std::string(target) + ".part";
  std::FILE *out = std::fopen(temporary.c_str(), "wb");
  if (!out)
    return 3;
  for (int i = 1; i < argc; ++i) {
    std::fputs(argv[i], out);
    std::fputc('\0', out);
  }
  std::fclose(out);
  return std::rename(temporary.c_str(), target) == 0 ? 0 : 4;
}
