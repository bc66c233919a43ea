#include <cstdio>

int main() {
  std::puts("Ruvo: the window is not built yet.");
  return 0;
}
