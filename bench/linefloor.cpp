// The least a program that writes each line as it is made can do: one write
// per line, as tihedus did before it wrote in blocks; kept as a reference.
// Reads a finished report (argument 1) and writes each of its lines to
// standard output with one write call, and nothing else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 2;
    std::vector<char> text(static_cast<size_t>(st.st_size));
    if (read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return 2;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* next = lf ? lf + 1 : end;
        if (write(1, p, static_cast<size_t>(next - p)) < 0) return 1;
        p = next;
    }
    return 0;
}
