#pragma once

class QCategoryAxis;
class QValueAxis;

// Qt Charts axes with round ticks (core/axis_ticks.h).

// Puts ticks of 1, 2 or 5 times a power of ten on the axis's present range, at most `most` of
// them, labelled with the decimals the step needs. Call after each change of the range.
void roundTicks(QValueAxis& axis, int most);

// Labels a logarithmic frequency axis from `lowHz` to `highHz` at 20, 50, 100 ... 20k: `labels`
// is an axis over log10 of the frequency that lies on the plot beside the logarithmic axis the
// curves are drawn on (which shows no labels of its own).
void labelLogFrequencies(QCategoryAxis& labels, double lowHz, double highHz);
