#pragma once

#include "ActivityDisplay.h"

class QProgressBar;

// Shows an ActivityCounter on ProgressBar1. The bar counts in tenths (0..1000) so that a tenth tick moves it.
// Commands run on the user-interface thread, so each update also lets the window repaint and take input, which the
// command's InputGuard drops but for the stop.
class ProgressBarDisplay : public ActivityDisplay {
public:
    static constexpr int Steps = 1000;

    explicit ProgressBarDisplay(QProgressBar& bar);
    void showActivity(float value) override;

private:
    QProgressBar& m_bar;
};
