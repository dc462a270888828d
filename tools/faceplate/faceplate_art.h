#pragma once

#include <QImage>
#include <QString>

// The artwork of the instrument: the faceplate picture behind the front panel and the
// program's icon. Both are drawn the same way every time (the metal's grain comes from a
// fixed seed), so regenerating them changes nothing unless the drawing changes.

// The serif family of the title, the key legends and the group captions.
inline const QString kFaceplateSerif = QStringLiteral("Liberation Serif");

// 611 x 307: brushed metal, title line, black display window, 22 keys and group brackets.
QImage drawFaceplate();

// 32 x 32 with an alpha channel: a small metal front with a lit display and a key.
QImage drawIcon();
