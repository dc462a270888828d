#pragma once

#include <QString>
#include <QWidget>

// Writes a plot widget as it is drawn on the screen to a picture: PNG or SVG by the file's
// suffix. The widget need not be shown (offscreen, no display). False, with the reason in
// `error`, for another suffix or a file that could not be written.
bool savePlotPicture(QWidget& plot, const QString& path, QString& error);
