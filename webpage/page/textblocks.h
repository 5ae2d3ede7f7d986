#pragma once
// Many small texts in large blocks that never move: growing one array would copy everything held
// so far at each doubling and for a moment hold it twice, which on a whole field-bus domain is
// hundreds of megabytes.

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

template <typename Unit>
class TextBlocks {
public:
    // Where a text starts: its block in the high half, its offset in the block in the low half.
    using Position = quint64;

    // Room for count units in one piece; returns where it starts. The room is written through at().
    Position reserve(qsizetype count) {
        if (m_blocks.empty() || m_used + count > m_capacity) {
            m_capacity = std::max<qsizetype>(blockUnits, count);
            m_blocks.push_back(std::make_unique_for_overwrite<Unit[]>(size_t(m_capacity)));
            m_used = 0;
        }
        const Position position = (Position(m_blocks.size() - 1) << 32) | Position(m_used);
        m_used += count;
        return position;
    }
    // Gives back the room of the last reserve(), which started at position.
    void unreserve(Position position) { m_used = qsizetype(position & 0xFFFFFFFFu); }

    Unit* at(Position position) { return m_blocks[size_t(position >> 32)].get() + (position & 0xFFFFFFFFu); }
    const Unit* at(Position position) const {
        return m_blocks[size_t(position >> 32)].get() + (position & 0xFFFFFFFFu);
    }
    void clear() {
        m_blocks.clear();
        m_used = m_capacity = 0;
    }

private:
    static constexpr qsizetype blockUnits = qsizetype(4) << 20;

    std::vector<std::unique_ptr<Unit[]>> m_blocks;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
};
