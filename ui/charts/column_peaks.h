#pragma once

#include <QList>
#include <QPointF>
#include <span>

#include "voltmeter/magnitude_spectrum_scale.h"

// The largest level of the bins in each pixel column of a logarithmic frequency axis from
// lowHz to highHz, as (Hz, dB) points: at most one point per column, however many bins there
// are (where bins are wider than columns, one point per bin). level[k] is the rms level squared
// of bin k at binHz per bin; a level of nothing is drawn at floorDb. `points` is refilled.
void columnPeaks(std::span<const double> level, double binHz, double lowHz, double highHz,
                 int columns, const SpectrumScale& scale, double floorDb, QList<QPointF>& points);
