/* The least a program can do for a report written in blocks: read the data
   file in 64 KiB blocks, and write as many bytes as the report has, in 64 KiB
   blocks, with nothing computed in between.

     blockfloor DATA_FILE REPORT_BYTES */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static char block[1 << 16];

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return 2;
    ssize_t n;
    while ((n = read(fd, block, sizeof block)) > 0) {
    }
    if (n < 0 || close(fd) != 0) return 2;
    for (long long left = atoll(argv[2]); left > 0;) {
        size_t size = left < (long long)sizeof block ? (size_t)left : sizeof block;
        ssize_t written = write(1, block, size);
        if (written <= 0) return 1;
        left -= written;
    }
    return 0;
}
