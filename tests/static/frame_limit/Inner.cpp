// The other half of the cross-module frame (see Outer.cpp).
void Consume(char* buffer) {
    // Keeps the buffer alive: the compiler cannot see what this does with it.
    __asm__ volatile("" : : "r"(buffer) : "memory");
}

void FillInner() {
    char inner[2000];
    Consume(inner);
}
