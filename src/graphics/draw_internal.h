// Row kernels shared by the drawing routines; not for other folders.
#pragma once

#include <cstdint>

namespace zephel::graphics {

// The four blends of an `alpha` cell, m the mask value, a the opacity:
//   Picture         T[src][255 - m] + T[dst][m]
//   PictureOpacity  c = T[255 - m][a]: T[src][c] + T[dst][255 - c]
//   String          min(255, T[dst][m] + src)
//   StringOpacity   min(255, T[dst][m] + T[a][src])
enum class AlphaKind { Picture, PictureOpacity, String, StringOpacity };

// n pixels of 3 bytes: d the destination, s the colour half, m the mask
// half (its blue bytes are read). The fastest form the processor offers.
void alpha_row(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n, AlphaKind kind,
               std::uint16_t a);
// The plain loop every fast form must equal (for tests).
void alpha_row_reference(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* m, int n, AlphaKind kind,
                         std::uint16_t a);

}  // namespace zephel::graphics
