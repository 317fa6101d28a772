/* The least a process can cost: a static C program that writes one line and
   exits. A real list's whole run is measured against this. */
#include <unistd.h>

int main(void) {
    static const char line[] = "Keskmine tihedus 32\n";
    return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
