// Finds which of many names occur in texts, in one pass over each text (an Aho-Corasick
// automaton), so that matching every voice memo against every manifest path stays linear in the
// paths. Each name is reported once, in the first text it occurs in.
//
// The automaton is kept sparse: one entry per state (about one per byte of the names) with the
// states' children beside each other, looked up by their byte; only the start state has a table
// of all 256 bytes. Its memory so follows the names' total size, whatever bytes they use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ib {

class NameMatcher {
  public:
    // names[i] is found as id i; empty names are never found.
    explicit NameMatcher(const std::vector<std::string>& names);

    // Calls found(id) for every name that occurs in text and was not found by an earlier scan,
    // once, in the order in which the text's positions end them.
    template <class F>
    void Scan(std::string_view text, F&& found) {
        std::uint32_t state = 0;
        for (unsigned char c : text) {
            state = Next(state, c);
            for (std::uint32_t t = Live(state); t != 0; t = Live(t)) {
                ++steps_;
                // Every name ending at t is reported now; t leads on to the rest of its chain.
                live_[t] = fail_[t];
                auto it = std::lower_bound(endings_.begin(), endings_.end(),
                                           std::make_pair(t, std::size_t(0)));
                for (; it != endings_.end() && it->first == t; ++it) found(it->second);
            }
        }
    }

    // The states of the automaton, and the steps its scans have taken so far (transitions,
    // failure links followed and names' ends reached): both bounded by the names' and the
    // texts' sizes.
    std::size_t States() const { return fail_.size(); }
    // The bytes the automaton's tables take.
    std::size_t Bytes() const {
        return sizeof root_ + childBegin_.capacity() * sizeof childBegin_[0] + label_.capacity() +
               (fail_.capacity() + live_.capacity()) * sizeof fail_[0] +
               endings_.capacity() * sizeof endings_[0];
    }
    std::size_t Steps() const { return steps_; }

  private:
    std::uint32_t Child(std::uint32_t state, unsigned char c) const {
        const auto begin = label_.begin() + childBegin_[state];
        const auto end = label_.begin() + childBegin_[state + 1];
        const auto it = std::lower_bound(begin, end, c);
        return it != end && *it == c ? static_cast<std::uint32_t>(it - label_.begin()) : 0;
    }
    std::uint32_t Next(std::uint32_t state, unsigned char c) {
        for (;;) {
            ++steps_;
            if (state == 0) return root_[c];
            const std::uint32_t child = Child(state, c);
            if (child != 0) return child;
            state = fail_[state];
        }
    }
    // The nearest state on the failure chain of state (itself included) where names end that
    // were not reported yet, or 0. The chain's reported states are passed over once: the links
    // walked are pointed straight at the answer.
    std::uint32_t Live(std::uint32_t state) {
        std::uint32_t r = live_[state];
        while (r != 0 && live_[r] != r) {
            ++steps_;
            r = live_[r];
        }
        for (std::uint32_t s = state; s != r && s != 0;) {
            const std::uint32_t next = live_[s];
            if (next == s) break;
            live_[s] = r;
            s = next;
        }
        return r;
    }

    std::uint32_t root_[256] = {};           // byte -> state from the start state
    std::vector<std::uint32_t> childBegin_;  // children of s: states childBegin_[s] to [s + 1]
    std::vector<unsigned char> label_;       // the byte that leads into each state
    std::vector<std::uint32_t> fail_;        // longest proper suffix of the state that is a state
    // A state where names end and that was not reported yet: itself; any other state: a state on
    // its failure chain nearer to such a state (or 0).
    std::vector<std::uint32_t> live_;
    std::vector<std::pair<std::uint32_t, std::size_t>> endings_;  // (state, id), sorted
    std::size_t steps_ = 0;
};

}  // namespace ib
