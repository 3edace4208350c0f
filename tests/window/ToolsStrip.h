#pragma once
// What the observation strip holds, for the tests of the tools and of command files.
#include <QImage>

namespace vantorel::window::testing {

// True when the strip is cleared: every pixel its grey back colour.
inline bool StripIsPlainGrey(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(128, 128, 128)) return false;
    return true;
}

}  // namespace vantorel::window::testing
