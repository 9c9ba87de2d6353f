#pragma once
// Blocks handed between modules by handle: the capability container and the
// scanned image travel between the program and its scanner manager this way.
// A handle is not a pointer: lock it for the address; its size travels with
// it. Header-only so that both sides of a module boundary agree on the layout.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

using HGLOBAL = void*;

enum : unsigned { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040 };

namespace vlm_global {
struct Block {
    size_t nSize;
    uint32_t nMagic;
    alignas(std::max_align_t) unsigned char data[1];
};
constexpr uint32_t kMagic = 0x4B4C4247;  // "GBLK"
constexpr size_t kDataOffset = offsetof(Block, data);

// Handles below 32 are error values, never blocks.
inline Block* FromHandle(HGLOBAL hMem)
{
    if (reinterpret_cast<uintptr_t>(hMem) < 32)
        return nullptr;
    Block* pBlock = static_cast<Block*>(hMem);
    return pBlock->nMagic == kMagic ? pBlock : nullptr;
}
}  // namespace vlm_global

// Null when there is no memory or nBytes is beyond any block.
inline HGLOBAL VlmGlobalAlloc(unsigned nFlags, size_t nBytes)
{
    using namespace vlm_global;
    if (nBytes > SIZE_MAX - kDataOffset)
        return nullptr;
    void* p = (nFlags & GMEM_ZEROINIT) ? std::calloc(1, kDataOffset + nBytes) : std::malloc(kDataOffset + nBytes);
    if (!p)
        return nullptr;
    Block* pBlock = static_cast<Block*>(p);
    pBlock->nSize = nBytes;
    pBlock->nMagic = kMagic;
    return pBlock;
}

// The block's first byte, or null for a handle that is no block.
inline void* VlmGlobalLock(HGLOBAL hMem)
{
    vlm_global::Block* pBlock = vlm_global::FromHandle(hMem);
    return pBlock ? pBlock->data : nullptr;
}

inline bool VlmGlobalUnlock(HGLOBAL /*hMem*/) { return false; }

inline size_t VlmGlobalSize(HGLOBAL hMem)
{
    vlm_global::Block* pBlock = vlm_global::FromHandle(hMem);
    return pBlock ? pBlock->nSize : 0;
}

// Null on success, the handle when it was no block.
inline HGLOBAL VlmGlobalFree(HGLOBAL hMem)
{
    vlm_global::Block* pBlock = vlm_global::FromHandle(hMem);
    if (!pBlock)
        return hMem;
    pBlock->nMagic = 0;
    std::free(pBlock);
    return nullptr;
}
