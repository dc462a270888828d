// Draws the instrument's artwork and writes it into the folder given (normally assets/):
// faceplate.jpg, the panel's background picture (baseline JFIF JPEG), faceplate@2x.jpg, the same
// drawn at twice the resolution for screens at twice the scale, icon.png, the program's 32 x 32
// icon, and icons/NxN/tavik-counter.png, the icon at each size of the desktop's icon theme.

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

#include "tools/faceplate/faceplate_art.h"

namespace {

bool writeImage(const QImage& image, const QString& path, const char* format, int quality) {
  QImageWriter writer(path, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(false);
  writer.setOptimizedWrite(false);
  if (!writer.write(image)) {
    std::fprintf(stderr, "faceplate: cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
  }
  std::printf("faceplate: wrote %s (%d x %d)\n", qPrintable(path), image.width(), image.height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: faceplate <output folder>\n");
    return 2;
  }
  if (!QFontDatabase::hasFamily(kFaceplateSerif)) {
    std::fprintf(stderr, "faceplate: the font family %s is missing (install fonts-liberation)\n",
                 qPrintable(kFaceplateSerif));
    return 1;
  }
  const QDir folder(args.at(1));
  if (!folder.exists() && !QDir().mkpath(folder.path())) {
    std::fprintf(stderr, "faceplate: cannot create %s\n", qPrintable(folder.path()));
    return 1;
  }
  bool written =
      writeImage(drawFaceplate(), folder.filePath(QStringLiteral("faceplate.jpg")), "jpg", 92);
  written = writeImage(drawFaceplate(2), folder.filePath(QStringLiteral("faceplate@2x.jpg")), "jpg",
                       92) &&
            written;
  written =
      writeImage(drawIcon(), folder.filePath(QStringLiteral("icon.png")), "png", -1) && written;
  for (const int size : kIconSizes) {
    const QString name = QStringLiteral("icons/%1x%1/tavik-counter.png").arg(size);
    QDir().mkpath(QFileInfo(folder.filePath(name)).path());
    written = writeImage(drawIcon(size), folder.filePath(name), "png", -1) && written;
  }
  return written ? 0 : 1;
}
