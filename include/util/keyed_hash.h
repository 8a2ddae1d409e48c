// The hash of every table keyed by a value read from a backup (a domain, a label, a phone number,
// a word of a message, a row id): SipHash-1-3 under a key drawn at random once per process.
// A hash without a secret key can be aimed at: whoever writes the backup can choose thousands of
// keys of one hash value (texts under std::hash, integers that are multiples of the bucket count
// under the identity hash of integers), and every insert then walks all of them. Under a key the
// writer cannot know, keys spread as random ones do.
//
// A table so hashed iterates in an order that changes from run to run: such tables serve
// lookups only, and nothing that reaches a list, a page or a file name may follow their order.
//
//   std::unordered_map<std::string_view, int, KeyedHash> byName;
//   std::unordered_set<std::int64_t, KeyedHash> ids;
#pragma once

#include <sys/random.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string_view>
#include <type_traits>

class KeyedHash {
  public:
    std::size_t operator()(std::string_view text) const {
        return static_cast<std::size_t>(Bytes(text.data(), text.size()));
    }
    std::size_t operator()(std::wstring_view text) const {
        return static_cast<std::size_t>(Bytes(text.data(), text.size() * sizeof(wchar_t)));
    }
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    std::size_t operator()(T value) const {
        const auto word = static_cast<std::uint64_t>(value);
        return static_cast<std::size_t>(Bytes(&word, sizeof word));
    }

    // SipHash-1-3 of size bytes under the process's key.
    static std::uint64_t Bytes(const void* data, std::size_t size) {
        const Key& key = ProcessKey();
        std::uint64_t v0 = key.k0 ^ 0x736f6d6570736575ull;
        std::uint64_t v1 = key.k1 ^ 0x646f72616e646f6dull;
        std::uint64_t v2 = key.k0 ^ 0x6c7967656e657261ull;
        std::uint64_t v3 = key.k1 ^ 0x7465646279746573ull;
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t left = size;
        for (; left >= 8; p += 8, left -= 8) {
            std::uint64_t m;
            std::memcpy(&m, p, 8);
            v3 ^= m;
            Round(v0, v1, v2, v3);
            v0 ^= m;
        }
        std::uint64_t last = static_cast<std::uint64_t>(size) << 56;
        for (std::size_t i = 0; i < left; ++i) last |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        v3 ^= last;
        Round(v0, v1, v2, v3);
        v0 ^= last;
        v2 ^= 0xff;
        Round(v0, v1, v2, v3);
        Round(v0, v1, v2, v3);
        Round(v0, v1, v2, v3);
        return v0 ^ v1 ^ v2 ^ v3;
    }

  private:
    struct Key {
        std::uint64_t k0 = 0;
        std::uint64_t k1 = 0;
    };

    // Drawn at the first hash of the process and kept (each shared library has its own).
    static const Key& ProcessKey() {
        static const Key key = NewKey();
        return key;
    }

    static Key NewKey() {
        Key key;
        unsigned char bytes[sizeof key.k0 + sizeof key.k1];
        if (getrandom(bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes)) {
            std::memcpy(&key.k0, bytes, 8);
            std::memcpy(&key.k1, bytes + 8, 8);
            return key;
        }
        // No kernel source: the library's random device, else the clock and an address (a weak
        // key still spreads keys that were chosen for another).
        try {
            std::random_device device;
            key.k0 = (std::uint64_t(device()) << 32) ^ device();
            key.k1 = (std::uint64_t(device()) << 32) ^ device();
        } catch (...) {
            key.k0 = static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            key.k1 = reinterpret_cast<std::uintptr_t>(&key) * 0x9E3779B97F4A7C15ull;
        }
        return key;
    }

    static std::uint64_t Rotate(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

    static void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
        v0 += v1;
        v1 = Rotate(v1, 13);
        v1 ^= v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotate(v1, 17);
        v1 ^= v2;
        v2 = Rotate(v2, 32);
    }
};
