#pragma once
// TStoreArena: the slab from which a record store takes the records and texts it loads.
// It hands out room from large chunks by moving a pointer; room is never given back one
// piece at a time, only all together when the store empties (Clear) or is destroyed.
// Owned by TorbCommon; not thread-safe by itself (callers hold the store's lock).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace scrivello {

class TStoreArena {
  public:
    TStoreArena() = default;
    TStoreArena(const TStoreArena&) = delete;
    TStoreArena& operator=(const TStoreArena&) = delete;

    // Room for bytes, aligned to 8 bytes; its content is undefined.
    void* Allocate(std::size_t bytes);
    // Gives back the end of the room Allocate returned last: it keeps its first bytes only.
    // REQUIRES: room is the last allocation and bytes is at most its size.
    void Shrink(void* room, std::size_t bytes);
    // Whether the arena handed out the address (for tests and checks).
    bool Owns(const void* address) const;
    // Releases every chunk.
    void Clear();
    // Bytes of chunks held.
    std::size_t BytesHeld() const { return m_held; }

  private:
    static constexpr std::size_t kChunkSize = 1u << 20;

    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::vector<std::size_t> m_chunkSizes;
    std::uint8_t* m_next = nullptr;
    std::uint8_t* m_end = nullptr;
    std::uint8_t* m_last = nullptr;
    std::size_t m_held = 0;
};

}  // namespace scrivello
