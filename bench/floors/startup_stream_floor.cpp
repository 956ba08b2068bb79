// The trivial stream program: it also loads and initialises the C++ stream library, the
// startup share that every stream tool pays.
#include <iostream>

int main() {
    std::cout.flush();
    return 0;
}
