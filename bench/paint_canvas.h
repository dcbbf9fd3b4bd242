#pragma once

// What the benchmarks that paint plots share: an image to paint on through
// the platform painter, and the main that runs them in an offscreen Qt GUI
// application.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>

#include "platform/gdi/painter_context.h"

struct PaintCanvas {
  PaintCanvas(int width, int height) : image(width, height, QImage::Format_RGB32), dc(image) {}
  QImage image;
  platform::PainterContext dc;
};

inline int RunPaintBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
