#pragma once

// The A-weighting curve of sound level meters, as distortion analysers weight the residual:
// the power gain at `hertz`, 1 (0 dB) at 1 kHz.
double aWeightingPowerGain(double hertz);
