#pragma once
// A small set over an enumeration with at most 32 members, the form in which option sets
// (field attributes, index options, locate options) are passed around. A value type; no heap.

#include <cstdint>
#include <initializer_list>

namespace scrivello {

template <typename E>
class TSmallSet {
  public:
    constexpr TSmallSet() = default;
    constexpr TSmallSet(std::initializer_list<E> members) {
        for (E member : members) {
            m_bits |= Bit(member);
        }
    }

    // The set whose members are the set bits of `bits` (bit n = ordinal n).
    static constexpr TSmallSet FromBits(std::uint32_t bits) {
        TSmallSet result;
        result.m_bits = bits;
        return result;
    }

    constexpr bool Contains(E member) const { return (m_bits & Bit(member)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr std::uint32_t Bits() const { return m_bits; }

    constexpr TSmallSet& Include(E member) {
        m_bits |= Bit(member);
        return *this;
    }
    constexpr TSmallSet& Exclude(E member) {
        m_bits &= ~Bit(member);
        return *this;
    }
    constexpr TSmallSet& Set(E member, bool on) { return on ? Include(member) : Exclude(member); }

    constexpr TSmallSet operator|(TSmallSet other) const { return FromBits(m_bits | other.m_bits); }
    constexpr TSmallSet operator&(TSmallSet other) const { return FromBits(m_bits & other.m_bits); }
    constexpr bool operator==(const TSmallSet&) const = default;

  private:
    static constexpr std::uint32_t Bit(E member) {
        return std::uint32_t{1} << static_cast<std::uint32_t>(member);
    }

    std::uint32_t m_bits = 0;
};

}  // namespace scrivello
