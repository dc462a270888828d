#include "ui/charts/plot_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>

namespace {

bool saveSvg(QWidget& plot, const QString& path, QString& error) {
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(plot.size());
  svg.setViewBox(QRect(QPoint(0, 0), plot.size()));
  svg.setTitle(plot.windowTitle());
  QPainter painter;
  if (!painter.begin(&svg)) {
    error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  plot.render(&painter);
  painter.end();
  // The generator reports no failure of its own: a file that is not there was not written.
  if (!QFileInfo(path).exists() || QFileInfo(path).size() == 0) {
    error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

}  // namespace

bool savePlotPicture(QWidget& plot, const QString& path, QString& error) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("svg")) return saveSvg(plot, path, error);
  if (suffix != QLatin1String("png")) {
    error = QStringLiteral("the picture's name must end in .png or .svg: %1").arg(path);
    return false;
  }
  if (!plot.grab().save(path, "PNG")) {
    error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}
