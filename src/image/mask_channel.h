#pragma once
// Colour channels of 16- and 32-bit pixels given by bit masks, shared by the
// bitmap reader and the depth conversion.
#include "platform/win_types.h"

#include <bit>
#include <cstdint>
#include <vector>

// Standard layouts of plain rows: 5-5-5 at 16 bits, B, G, R, x at 32 bits.
inline constexpr DWORD kMask555[3] = {0x7C00, 0x03E0, 0x001F};
inline constexpr DWORD kMaskBgrx[3] = {0xFF0000, 0x00FF00, 0x0000FF};

// One channel of a bit-field pixel, of any width and position, scaled to 0..255.
class MaskChannel {
public:
    explicit MaskChannel(uint32_t nMask)
        : m_nMask(nMask), m_nShift(nMask ? unsigned(std::countr_zero(nMask)) : 0), m_nMax(nMask >> m_nShift)
    {
        if (m_nMax > 0 && m_nMax <= 0xFFFF) {
            m_lut.resize(size_t(m_nMax) + 1);
            for (uint32_t x = 0; x <= m_nMax; ++x)
                m_lut[x] = scale(x);
        }
    }

    uint8_t operator()(uint32_t nPixel) const
    {
        const uint32_t x = (nPixel & m_nMask) >> m_nShift;
        return m_lut.empty() ? scale(x) : m_lut[x];
    }

private:
    uint8_t scale(uint32_t x) const
    {
        return m_nMax ? uint8_t((uint64_t(x) * 255 + m_nMax / 2) / m_nMax) : 0;
    }

    uint32_t m_nMask;
    unsigned m_nShift;
    uint32_t m_nMax;
    std::vector<uint8_t> m_lut;
};
