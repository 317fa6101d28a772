/* Runs a program and prints what it cost: wall time, minor page faults and peak
   resident memory, measured here rather than in the Python that drives the
   bench, so that the launcher's own pages are not the program's. The program
   is started with posix_spawn, which shares this small process's memory until
   the exec instead of copying it.

     launch PROGRAM [ARG]...    prints "SECONDS MINOR_FAULTS PEAK_RSS_KIB" on
                                standard error, exits with the program's status */
#define _DEFAULT_SOURCE
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        fputs("usage: launch PROGRAM [ARG]...\n", stderr);
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid;
    if (posix_spawnp(&pid, argv[1], NULL, NULL, argv + 1, environ) != 0) {
        perror(argv[1]);
        return 127;
    }
    int status;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) {
        perror("wait4");
        return 127;
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    const double seconds =
        (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    fprintf(stderr, "%.9f %ld %ld\n", seconds, usage.ru_minflt, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
