#pragma once

#include <array>

// The noise weighting of ITU-R BS.468: the power gain at `hertz`, 1 (0 dB) at 1 kHz, rising to
// +12.2 dB at 6.3 kHz. The recommendation's curve in its closed form.
double itu468PowerGain(double hertz);

// One row of the recommendation's table: the frequency and the response in dB.
struct Itu468Point {
  double hertz;
  double db;
};
inline constexpr std::array<Itu468Point, 21> kItu468Table{{
    {31.5, -29.9},  {63, -23.9},    {100, -19.8},   {200, -13.8}, {400, -7.8},  {800, -1.9},
    {1000, 0.0},    {2000, 5.6},    {3150, 9.0},    {4000, 10.5}, {5000, 11.7}, {6300, 12.2},
    {7100, 12.0},   {8000, 11.4},   {9000, 10.1},   {10000, 8.1}, {12500, 0.0}, {14000, -5.3},
    {16000, -11.7}, {20000, -22.2}, {31500, -42.7},
}};
