#include "kind/recording/name_matcher.h"

namespace ib {

NameMatcher::NameMatcher(const std::vector<std::string>& names) {
    // The names in byte order: the names below a state of the trie are one range of them, and
    // its children split the range by the next byte, in ascending order.
    std::vector<std::size_t> order;
    order.reserve(names.size());
    std::size_t bytes = 0;
    for (std::size_t id = 0; id < names.size(); ++id) {
        if (!names[id].empty()) order.push_back(id);
        bytes += names[id].size();
    }
    // At most one state per byte of the names, and the start.
    label_.reserve(bytes + 1);
    fail_.reserve(bytes + 1);
    childBegin_.reserve(bytes + 2);
    std::sort(order.begin(), order.end(), [&names](std::size_t a, std::size_t b) {
        const int c = names[a].compare(names[b]);
        return c != 0 ? c < 0 : a < b;
    });
    // The states are numbered breadth first, so each state's children are numbered one after
    // the other. A level holds the range of names below each of its states, in state order.
    struct Range {
        std::uint32_t begin;
        std::uint32_t end;
    };
    std::vector<Range> level{{0, static_cast<std::uint32_t>(order.size())}};
    std::vector<Range> below;
    label_.push_back(0);
    fail_.push_back(0);
    std::uint32_t state = 0;
    for (std::size_t depth = 0; !level.empty(); ++depth) {
        below.clear();
        for (const Range& range : level) {
            childBegin_.push_back(static_cast<std::uint32_t>(label_.size()));
            std::uint32_t i = range.begin;
            // The names that end here come first (a name sorts before its extensions).
            for (; i < range.end && names[order[i]].size() == depth; ++i) {
                endings_.emplace_back(state, order[i]);
            }
            while (i < range.end) {
                const auto c = static_cast<unsigned char>(names[order[i]][depth]);
                std::uint32_t j = i + 1;
                while (j < range.end && static_cast<unsigned char>(names[order[j]][depth]) == c)
                    ++j;
                // The longest proper suffix of the child: the parent's, followed by c.
                std::uint32_t fail = 0;
                if (state != 0) {
                    for (std::uint32_t f = fail_[state];; f = fail_[f]) {
                        const std::uint32_t next = f == 0 ? root_[c] : Child(f, c);
                        if (next != 0 || f == 0) {
                            fail = next;
                            break;
                        }
                    }
                }
                const auto child = static_cast<std::uint32_t>(label_.size());
                if (state == 0) root_[c] = child;
                label_.push_back(c);
                fail_.push_back(fail);
                below.push_back({i, j});
                i = j;
            }
            ++state;
        }
        level.swap(below);
    }
    childBegin_.push_back(static_cast<std::uint32_t>(label_.size()));
    // A state where a name ends is live until reported; any other leads along its failure link.
    live_.assign(fail_.begin(), fail_.end());
    for (const auto& ending : endings_) live_[ending.first] = ending.first;
    std::sort(endings_.begin(), endings_.end());
}

}  // namespace ib
