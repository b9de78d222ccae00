/*
 * Implements the String, List and StringSet machinery declared in Text.h, plus number parsing,
 * rounding, case folding and hashing. Strings keep their text in the string heap and list storage
 * lives in the base heap, always through MemRealloc, MemAlloc and MemFree. StringSet hashes with
 * HashBytes under a seed taken from HashSeed when its table is first allocated. It stores moved
 * Strings in a linear-probing table whose capacity is a power of two, so masking the hash picks a
 * slot.
 */
#include "Text.h"

char StringEmptyText[1];

String::String(const char* text) : String(text, text ? strlen(text) : 0) {}

// Starts out blockless and lets Append allocate, so a zero length never takes a block.
String::String(const char* bytes, size_t length)
    : text_(StringEmptyText), length_(0), capacity_(0) {
    Append(bytes, length);
}

String::String(const String& other) : String(other.c_str(), other.Length()) {}

String::String(String&& other) noexcept
    : text_(other.text_), length_(other.length_), capacity_(other.capacity_) {
    other.text_ = StringEmptyText;
    other.length_ = other.capacity_ = 0;
}

String::~String() {
    if (capacity_) MemFree(StringHeap, text_);
}

String& String::operator=(const String& other) {
    if (this != &other) {
        // Clear only truncates, so the existing block is reused when it is big enough.
        Clear();
        Append(other.c_str(), other.Length());
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        // The block being replaced is freed here; the moved-from string keeps none, so no block is
        // freed twice.
        if (capacity_) MemFree(StringHeap, text_);
        text_ = other.text_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.text_ = StringEmptyText;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

// Capacity doubles from 16 until it exceeds `length`: reserving 20 on an empty string gives 32.
// The NUL written after realloc terminates a block that has just come from a null pointer.
char* String::Reserve(size_t length) {
    if (length >= capacity_) {  // no room for the length and the NUL
        size_t capacity = capacity_ ? capacity_ : 16;
        // Doubling stops at SIZE_MAX, which the allocator refuses.
        while (capacity <= length && capacity != SIZE_MAX) capacity = MemArraySize(capacity, 2);
        text_ = static_cast<char*>(MemRealloc(StringHeap, capacity_ ? text_ : nullptr, capacity));
        text_[length_] = '\0';
        capacity_ = capacity;
    }
    return text_;
}

void String::SetLength(size_t length) {
    // A blockless String has only the shared StringEmptyText, which must never be written.
    if (!capacity_) return;
    if (length + 1 > capacity_) length = capacity_ - 1;
    length_ = length;
    text_[length_] = '\0';
}

void String::Append(const char* bytes, size_t length) {
    // No string comes near this size; the bound keeps the sums below exact.
    if (length > (static_cast<size_t>(-1) >> 2) - length_) return;
    if (length == 0) return;
    // `bytes` may point into this string: keep its offset across the regrowth.
    const char* begin = text_;
    // Compared against capacity_, so StringEmptyText (capacity 0) never counts as inside.
    // `s.Append(s.c_str(), s.Length())` doubles s even if Reserve moves the block.
    bool inside = bytes >= begin && bytes < begin + capacity_;
    size_t offset = inside ? static_cast<size_t>(bytes - begin) : 0;
    Reserve(length_ + length);
    if (inside) bytes = text_ + offset;
    memmove(text_ + length_, bytes, length);
    length_ += length;
    text_[length_] = '\0';
}

void* ListItemsResized(void* items, size_t capacity, size_t elementSize) {
    return MemRealloc(BaseHeap, items, MemArraySize(capacity, elementSize));
}

void* ListItemsGrown(void* items, size_t* capacity, size_t elementSize) {
    *capacity = *capacity ? MemArraySize(*capacity, 2) : 8;
    return ListItemsResized(items, *capacity, elementSize);
}

namespace {

// Divides `value` by 10 and returns the remainder, in 32-bit steps (the high
// word, then the two 16-bit halves of the low one, each behind the remainder
// of the step before), so that the 32-bit exe links no 64-bit division
// routine for this one use. Every build divides this way, so the native unit
// tests cover it.
unsigned DivideBy10(uint64_t& value) {
    uint32_t high = static_cast<uint32_t>(value >> 32);
    uint32_t low = static_cast<uint32_t>(value);
    uint32_t quotientHigh = high / 10;
    // Each partial dividend is below 10 * 65536, so it fits in 32 bits. Example: 2^32 + 5 gives
    // high 1 and low 5; the middle step divides 65536 (6553, remainder 6), and the low step
    // divides 393221 (39322, remainder 1). The quotient is 429496730 and the remainder is 1.
    uint32_t part = (high % 10) << 16 | low >> 16;  // below 10 * 65536
    uint32_t quotientMiddle = part / 10;
    part = (part % 10) << 16 | (low & 0xFFFFu);
    uint32_t quotientLow = part / 10;
    value = static_cast<uint64_t>(quotientHigh) << 32 | (quotientMiddle << 16 | quotientLow);
    return part % 10;
}

}  // namespace

void String::AppendDecimal(int64_t value) {
    char digits[24];
    size_t n = 0;
    // Negating in unsigned arithmetic handles INT64_MIN: its magnitude 2^63 has 19 digits, which
    // fits the buffer.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + DivideBy10(magnitude));
    } while (magnitude);
    if (value < 0) AppendChar('-');
    while (n) AppendChar(digits[--n]);
}

void String::Truncate(size_t length) {
    // A String without a block has length 0, so this never writes StringEmptyText.
    if (length < length_) {
        length_ = length;
        text_[length_] = '\0';
    }
}

bool String::Equals(const char* text) const {
    // A null `text` equals an empty String.
    size_t length = text ? strlen(text) : 0;
    return length == length_ && (length == 0 || memcmp(text_, text, length) == 0);
}

bool String::Equals(const String& other) const {
    return other.length_ == length_ && (length_ == 0 || memcmp(text_, other.text_, length_) == 0);
}

int64_t TextToInteger(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') p++;
    bool negative = false;
    // Examples: "$1F" gives 31, "-%101" gives -5, and "12a" stops at 'a' because 10 is not below
    // base 10, giving 12.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    unsigned base = 10;
    if (*p == '$') {
        base = 16;
        p++;
    } else if (*p == '%') {
        base = 2;
        p++;
    }
    // Unsigned arithmetic wraps by definition; the cast back is two's complement.
    uint64_t value = 0;
    for (;; p++) {
        unsigned digit;
        char c = *p;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        if (digit >= base) break;
        value = value * base + digit;
    }
    if (negative) value = 0 - value;
    return static_cast<int64_t>(value);
}

int32_t TextToInteger32(const char* text) {
    // Example: "$FFFFFFFF" keeps the bits 0xFFFFFFFF and gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(TextToInteger(text))));
}

int RoundHalfToEven(double value) {
    // The clamps come first, so the long long casts below only see values in int's range. A NaN
    // fails both comparisons and reaches the next test.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    if (value != value) return 0;  // NaN
    double lower = static_cast<double>(static_cast<long long>(value));
    // Example: -2.5 truncates to -2, which is above the value, so lower becomes -3 and the
    // fraction is 0.5. Since -3 is odd, the result rounds to -2.
    if (lower > value) lower -= 1.0;  // truncation went up for negatives
    double fraction = value - lower;
    long long result = static_cast<long long>(lower);
    if (fraction > 0.5 || (fraction == 0.5 && (result & 1))) result++;
    return static_cast<int>(result);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWith(const char* text, const char* prefix) {
    // An empty prefix always matches.
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

void AsciiLowerCaseBytes(char* bytes, size_t length) {
    for (size_t i = 0; i < length; i++) bytes[i] = AsciiLower(bytes[i]);
}

void (*LowerCaseBytes)(char* bytes, size_t length) = AsciiLowerCaseBytes;

String LowerCased(const char* text, size_t length) {
    String lowered(text, length);
    // Reserve with the current length does not reallocate, since Append already left room for the
    // NUL; it only hands back the writable buffer.
    if (length) LowerCaseBytes(lowered.Reserve(length), length);
    return lowered;
}

String TrimmedSpaces(const char* text) {
    if (!text) return String();
    const char* begin = text;
    while (*begin == ' ') begin++;
    const char* end = begin + strlen(begin);
    while (end > begin && end[-1] == ' ') end--;
    return String(begin, static_cast<size_t>(end - begin));
}

uint64_t HashBytes(const void* bytes, size_t length, uint64_t seed) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    uint64_t hash = seed;
    for (size_t i = 0; i < length; i++) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    // FNV's low bits mix poorly, and the tables index by the low bits:
    // a final avalanche spreads every input bit over them.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

namespace {

const uint64_t FnvOffset = 14695981039346656037ull;
uint64_t Seed = 0;
bool SeedSet = false;

}  // namespace

uint64_t HashSeed() {
    // The first call with no seed set uses the address of Seed as its entropy.
    if (!SeedSet) SetHashSeed(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&Seed)));
    return Seed;
}

void SetHashSeed(uint64_t entropy) {
    // Mixed, so that entropy in any bits reaches every bit of the seed.
    Seed = HashBytes(&entropy, sizeof(entropy), FnvOffset);
    SeedSet = true;
}

size_t StringSet::SlotOf(const char* bytes, size_t length) const {
    size_t mask = capacity_ - 1;
    size_t slot = static_cast<size_t>(HashBytes(bytes, length, seed_)) & mask;
    // The table is kept at most half full, so an empty slot always ends the probe. The loop stops
    // either there or at an equal string, and callers tell the two apart with used_.
    while (used_[slot]) {
        const String& s = slots_[slot];
        if (s.Length() == length && (length == 0 || memcmp(s.c_str(), bytes, length) == 0)) break;
        slot = (slot + 1) & mask;
        probeSteps_++;
    }
    return slot;
}

bool StringSet::Contains(const char* bytes, size_t length) const {
    if (!capacity_) return false;
    return used_[SlotOf(bytes, length)];
}

bool StringSet::Insert(String&& text) {
    // Example: at capacity 16, the ninth insert (count 8) grows the table to 32. Growth happens
    // before the duplicate check, so inserting a duplicate can still grow the table.
    if (count_ + 1 > capacity_ / 2) {
        // Grow to keep the table at most half full, rehashing every entry.
        size_t capacity = capacity_ ? MemArraySize(capacity_, 2) : 16;
        String* oldSlots = slots_;
        bool* oldUsed = used_;
        size_t oldCapacity = capacity_;
        // The seed is fixed at first allocation. Clear resets capacity_ to 0, so the next Insert
        // takes a fresh seed.
        if (oldCapacity == 0) seed_ = HashSeed();
        slots_ = static_cast<String*>(MemAlloc(BaseHeap, MemArraySize(capacity, sizeof(String))));
        used_ = static_cast<bool*>(MemAlloc(BaseHeap, MemArraySize(capacity, sizeof(bool))));
        for (size_t i = 0; i < capacity; i++) new (static_cast<void*>(&slots_[i])) String();
        capacity_ = capacity;
        for (size_t i = 0; i < oldCapacity; i++) {
            if (!oldUsed[i]) continue;
            // Slots are recomputed for the new capacity; every moved entry lands in an empty slot,
            // because the old entries are all distinct.
            size_t slot = SlotOf(oldSlots[i].c_str(), oldSlots[i].Length());
            slots_[slot] = static_cast<String&&>(oldSlots[i]);
            used_[slot] = true;
        }
        // The moved-from strings own no block, but their destructors still run before the raw
        // storage is freed.
        for (size_t i = 0; i < oldCapacity; i++) oldSlots[i].~String();
        MemFree(BaseHeap, oldSlots);
        MemFree(BaseHeap, oldUsed);
    }
    size_t slot = SlotOf(text.c_str(), text.Length());
    if (used_[slot]) return false;
    slots_[slot] = static_cast<String&&>(text);
    used_[slot] = true;
    count_++;
    return true;
}

void StringSet::Clear() {
    for (size_t i = 0; i < capacity_; i++) slots_[i].~String();
    MemFree(BaseHeap, slots_);
    MemFree(BaseHeap, used_);
    slots_ = nullptr;
    used_ = nullptr;
    capacity_ = count_ = 0;
}

String QuotedCommandLine(const char* program, const char* arguments) {
    // With ("a.exe", "/S") the result is "a.exe" in quotes followed by " /S". A null `arguments`
    // appends nothing and leaves the trailing blank.
    String line("\"");
    line.Append(program);
    line.Append("\" ");
    line.Append(arguments);
    return line;
}
