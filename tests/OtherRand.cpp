// A C library generator of another system, for preloading: rand() and
// srand() that draw other numbers than the C library's own (a plain linear
// congruential generator), so a test can tell which prices come from rand().

extern "C" {

namespace {
unsigned state = 1;
}  // namespace

void srand(unsigned seed) { state = seed ^ 0x5DEECE6DU; }

int rand() {
  state = state * 1664525U + 1013904223U;
  return static_cast<int>(state >> 1);
}

}  // extern "C"
