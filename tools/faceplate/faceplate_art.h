#pragma once

#include <QImage>
#include <QString>

// The artwork of the instrument: the faceplate picture behind the front panel and the
// program's icon. Both are drawn the same way every time (the metal's grain comes from a
// fixed seed), so regenerating them changes nothing unless the drawing changes.

// The serif family of the title, the key legends and the group captions.
inline const QString kFaceplateSerif = QStringLiteral("Liberation Serif");

// 611 x 307 times `scale` (2 for a screen at twice the scale, 1222 x 614): brushed metal, title
// line, black display window, 22 keys and group brackets, every line and letter drawn at the
// picture's own resolution.
QImage drawFaceplate(int scale = 1);

// `size` x `size` (32 by default) with an alpha channel: a small metal front with a lit display
// and a key.
QImage drawIcon(int size = 32);

// The icon's sizes in the desktop's icon theme (hicolor), in pixels.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};
