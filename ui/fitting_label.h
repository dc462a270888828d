#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// A readout label whose text never clips: a text that fits its rectangle in the label's font
// is drawn as any label draws it; a longer one is drawn in the same font made only as much
// smaller as it needs, measured with the font's metrics.
class FittingLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // The font `text` is drawn in.
  QFont fittedFont(const QString& text) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
