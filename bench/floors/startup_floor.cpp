// The trivial program that tool startup is compared with: it loads the C library only.
int main() { return 0; }
