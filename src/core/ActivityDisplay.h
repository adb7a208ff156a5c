#pragma once

// Where an ActivityCounter shows its value (the progress bar, or a test's recorder).
class ActivityDisplay {
public:
    virtual ~ActivityDisplay() = default;
    virtual void showActivity(float value) = 0;
};
