// Texts that the standard library's own string hash cannot tell apart: the inputs with which a
// table keyed by backup texts under std::hash would be aimed at. libstdc++ hashes a std::string
// with _Hash_bytes (a MurmurHash2 of 64-bit words with a fixed seed); every step of it can be
// undone, so the last word of a text can be chosen to bring the hash to any value. Every text
// made here is checked against std::hash itself, so a library that hashes otherwise makes no
// texts (Colliding returns fewer than asked, and the benchmark says so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bench {

class StdHashCollisions {
  public:
    // count distinct texts of length bytes (a multiple of 8, at least 16), none holding a NUL,
    // all with one std::hash value; fewer when the library's hash is not the one undone here.
    static std::vector<std::string> Colliding(std::size_t count, std::size_t length,
                                              std::uint32_t seed) {
        std::vector<std::string> out;
        if (length < 16 || length % 8 != 0) return out;
        std::mt19937_64 rng(seed);
        // The same beginning for all; the word before the last makes each distinct.
        std::string head(length - 16, 'a');
        for (char& c : head) c = static_cast<char>('a' + rng() % 26);
        std::size_t want = 0;
        bool first = true;
        for (std::uint64_t k = 0; out.size() < count && k < count * 4 + 64; ++k) {
            std::string text = head;
            char word[8];
            // A printable, distinct word: the counter in base 62.
            std::uint64_t v = k;
            for (char& c : word) {
                c = kDigits[v % 62];
                v /= 62;
            }
            text.append(word, 8);
            // The state after every word but the last, then the last word that brings it to the
            // state Target before the final mixing.
            std::uint64_t state = kSeed ^ (static_cast<std::uint64_t>(length) * kMul);
            for (std::size_t at = 0; at < text.size(); at += 8)
                state = Step(state, Load(&text[at]));
            const std::uint64_t data = state ^ Unmultiply(kTarget);
            const std::uint64_t last = Unmultiply(Unshift(Unmultiply(data)));
            char bytes[8];
            std::memcpy(bytes, &last, 8);
            if (std::memchr(bytes, 0, 8) != nullptr) continue;
            text.append(bytes, 8);
            const std::size_t h = std::hash<std::string>()(text);
            if (first) {
                want = h;
                first = false;
            }
            if (h != want) return std::vector<std::string>();
            out.push_back(std::move(text));
        }
        return out;
    }

    // count texts of length bytes of random printable letters: the control.
    static std::vector<std::string> Random(std::size_t count, std::size_t length,
                                           std::uint32_t seed) {
        std::mt19937_64 rng(seed);
        std::vector<std::string> out(count, std::string(length, ' '));
        for (std::string& s : out) {
            for (char& c : s) c = kDigits[rng() % 62];
        }
        return out;
    }

  private:
    static constexpr char kDigits[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::uint64_t kMul = (std::uint64_t(0xc6a4a793) << 32) + 0x5bd1e995;
    static constexpr std::uint64_t kSeed = 0xc70f6907;
    static constexpr std::uint64_t kTarget = 0x0123456789abcdefull;

    static std::uint64_t Load(const char* p) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    static std::uint64_t Shift(std::uint64_t v) { return v ^ (v >> 47); }
    // Shift undone: the top 47 bits are untouched, so one more shift gives the rest back.
    static std::uint64_t Unshift(std::uint64_t v) { return v ^ (v >> 47); }
    static std::uint64_t Step(std::uint64_t state, std::uint64_t word) {
        return (state ^ (Shift(word * kMul) * kMul)) * kMul;
    }
    // The inverse of multiplying by kMul modulo 2^64 (kMul is odd): Newton's iteration.
    static std::uint64_t Unmultiply(std::uint64_t v) {
        std::uint64_t inverse = kMul;
        for (int i = 0; i < 5; ++i) inverse *= 2 - kMul * inverse;
        return v * inverse;
    }
};

}  // namespace bench
