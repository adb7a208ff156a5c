#pragma once

class QWidget;

// Keeps every label and push button caption of a window inside its control. The window's captions are measured
// with the font the window really got (a system may lack the narrow face it asks for and give a wider one); where
// one would not fit, the window's font steps down a pixel at a time until all fit, or until the floor.
class CaptionFit {
public:
    static constexpr int FloorPixelSize = 9;

    // Whether the caption of a QLabel or QPushButton fits its control with the control's present font.
    static bool fits(const QWidget& control);
    // Fits the captions of the window's labels and push buttons as they are laid out now, and logs a line when
    // the font had to step down. Returns the pixel size the window's font has afterwards.
    static int fitWindow(QWidget& window);
};
