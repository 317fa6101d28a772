// The compiler's attributes the hot path asks for. The program is built with
// GCC or Clang (MinGW-w64 is GCC), whose attributes and builtins it uses.
#ifndef TIHEDUS_ATTRIBUTES_H
#define TIHEDUS_ATTRIBUTES_H

#if !defined(__GNUC__) && !defined(__clang__)
#error "tihedus is built with GCC or Clang"
#endif

// TIHEDUS_HOT_PATH marks what runs for every line or value, a few times a
// country: a compiler weighing a long caller may not inline it of its own
// accord, and a call costs more than the work. TIHEDUS_COLD marks what a run
// meets seldom, kept out of the hot path's way.
#define TIHEDUS_HOT_PATH inline __attribute__((always_inline))
#define TIHEDUS_COLD inline __attribute__((noinline, cold))

#endif
