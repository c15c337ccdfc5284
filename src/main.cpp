#include <cstdio>
int main() { std::puts("vesmira"); return 0; }
