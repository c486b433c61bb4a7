#pragma once
// Byte strings and scratch values that hold secrets, wiped when they are dropped.
#include "crypto/bytes.hpp"
#include "crypto/util/secure_wipe.hpp"

#include <memory>
#include <type_traits>

namespace velmorin::crypto {

template <class T> struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U> WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(std::size_t count) { return std::allocator<T>{}.allocate(count); }
    void deallocate(T* pointer, std::size_t count) {
        secureWipe(std::span(reinterpret_cast<uint8_t*>(pointer), count * sizeof(T)));
        std::allocator<T>{}.deallocate(pointer, count);
    }
    friend bool operator==(const WipingAllocator&, const WipingAllocator&) { return true; }
};

// Every buffer the vector ever owned is wiped before it is released, growth included.
using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

inline SecretBytes secretCopy(ByteView bytes) {
    return SecretBytes(bytes.begin(), bytes.end());
}

// Wipes the given plain objects (arrays of coefficients, seeds) when the scope ends, however it ends.
template <std::size_t N> class WipeOnExit {
public:
    template <class... T>
    explicit WipeOnExit(T&... objects)
        : regions_{std::span(reinterpret_cast<uint8_t*>(std::addressof(objects)), sizeof(T))...} {
        static_assert((std::is_trivially_copyable_v<T> && ...));
    }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() {
        for (std::span<uint8_t> region : regions_) {
            secureWipe(region);
        }
    }

private:
    std::array<std::span<uint8_t>, N> regions_;
};

template <class... T> WipeOnExit(T&...) -> WipeOnExit<sizeof...(T)>;

} // namespace velmorin::crypto
